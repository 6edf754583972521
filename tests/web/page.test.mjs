// The page in headless Chromium on a phone-sized touch screen (360x640 at a pixel ratio of 3, so
// the app draws 1080x1920): page-road.script from the start to a saved picture with real touches,
// the download checked against the picture the node program saves on the same road, then a reload
// that must keep what the first visit stored (the welcome is not shown again), then one offline.
//   GRAMZEL_PLAYWRIGHT  folder whose node_modules holds playwright-core (tests/web/run sets it)
//   GRAMZEL_WEB_BUILD   the web build folder (default build-web)
//   GRAMZEL_WEB_OUT     where screenshots and figures go (default build-web/page-test)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const build = process.env.GRAMZEL_WEB_BUILD || join(root, 'build-web');
const out = process.env.GRAMZEL_WEB_OUT || join(build, 'page-test');
const road = join(here, 'page-road.script');
const galleryRoad = join(here, 'page-gallery.script');
const cameraRoad = join(here, 'page-camera.script');
const photo = join(build, '..', 'build-web-host', 'assets', 'samples', 'teddy.png');
const { chromium } = createRequire(join(process.env.GRAMZEL_PLAYWRIGHT || here, 'index.js'))('playwright-core');

const W = 1080, H = 1920, DPR = 3;
const SCENE_TIMEOUT = 90000;

function pngInfo(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), colorType: bytes[25] };
}

function filesUnder(dir) {
  return readdirSync(dir, { recursive: true }).map(f => join(dir, f)).filter(f => statSync(f).isFile());
}

// The node program walks the same roads headless: its log tells where each tap-node lands, and
// the picture it saves is what the page's download must match.
function runNode(dir, script, extra = []) {
  execFileSync('node', ['--no-experimental-fetch', join(build, 'gramzel.js'), '--headless', '--size', `${W}x${H}`,
    '--data-dir', join(dir, 'data'), '--pictures-dir', join(dir, 'pictures'), '--lang', 'en', ...extra,
    '--script', script], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const log = readFileSync(join(dir, 'data', 'gramzel.log'), 'utf8');
  return [...log.matchAll(/tap-node (\S+) at ([\d.]+) ([\d.]+)/g)].map(m => ({ path: m[1], x: +m[2], y: +m[3] }));
}

function probeRoads(dir) {
  const spots = runNode(dir, road);
  const saved = filesUnder(join(dir, 'pictures')).filter(f => f.endsWith('.png'));
  assert.equal(saved.length, 1, 'the node program saved one picture');
  // The log file goes on across launches: the second road's spots come after the first's.
  const gallerySpots = runNode(dir, galleryRoad, ['--photo', photo]).slice(spots.length);
  const cameraSpots = runNode(dir, cameraRoad).slice(spots.length + gallerySpots.length);
  return { spots, gallerySpots, cameraSpots, picture: pngInfo(readFileSync(saved[0])) };
}

let server, browser, probe, work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'gramzel-page-'));
  mkdirSync(out, { recursive: true });
  probe = probeRoads(work);
  server = await serve(join(build, 'page'), 0);
  // The browser's stand-in camera, granted without asking.
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'] });
});
after(async () => {
  await browser?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

class Page {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.scenes = [];
    this.lines = [];
    page.on('console', m => {
      const text = m.text();
      this.lines.push(text);
      const loaded = /scene loaded: (\S+)/.exec(text);
      if (loaded) this.scenes.push(loaded[1]);
    });
    page.on('pageerror', e => this.lines.push('page error: ' + e.message));
  }
  frames(n) {
    return this.page.evaluate(n => new Promise(done => {
      let k = 0;
      const next = () => (++k >= n ? done() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), n);
  }
  async until(what, check, timeout = SCENE_TIMEOUT) {
    const end = Date.now() + timeout;
    while (!check()) {
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; log:\n${this.lines.slice(-25).join('\n')}`);
      await this.frames(2);
    }
  }
  scene() { return this.scenes[this.scenes.length - 1]; }
  // A screen spot of the app (pixels from the bottom-left) touched for two frames.
  async touch(x, y) {
    const point = { x: x / DPR, y: (H - y) / DPR, id: 1 };
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await this.frames(2);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.frames(1);
  }
  // The browser's back button: one step back in the tab's history.
  async back() {
    const h = await this.cdp.send('Page.getNavigationHistory');
    await this.cdp.send('Page.navigateToHistoryEntry', { entryId: h.entries[h.currentIndex - 1].id });
  }
}

async function openPage(context) {
  const page = await context.newPage();
  const p = new Page(page, await context.newCDPSession(page));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await p.until('the app to start', () => p.scenes.length > 0);
  return p;
}

// Runs a road script in the page; the n-th tap-node touches the n-th spot the probe logged, and
// `beforeTap` hears of each tap-node before its touch.
async function walk(p, script, probed, beforeTap = () => {}) {
  const spots = [...probed];
  for (const raw of readFileSync(script, 'utf8').split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const [cmd, ...args] = line.split(/\s+/);
    if (cmd === 'wait') await p.frames(+args[0]);
    else if (cmd === 'expect-scene') await p.until(`scene ${args[0]}`, () => p.scene() === args[0]);
    else if (cmd === 'expect-log') await p.until(`a log line with "${args.join(' ')}"`, () => p.lines.some(l => l.includes(args.join(' '))));
    else if (cmd === 'screenshot') await p.page.screenshot({ path: join(out, args[0]), scale: 'css' });
    else if (cmd === 'tap') await p.touch(+args[0], +args[1]);
    else if (cmd === 'key' && args[0] === 'back') await p.back();
    else if (cmd === 'type') {
      // The on-screen keyboard types into the page's hidden input, which the field's tap focused.
      assert.equal(await p.page.evaluate(() => document.activeElement && document.activeElement.id), 'gramzel-keyboard',
        'a text field being edited has the keyboard');
      await p.page.keyboard.type(line.slice('type '.length));
    }
    else if (cmd === 'tap-node') {
      const spot = spots.shift();
      assert.equal(spot?.path, args[0], 'the probe logged the taps in script order');
      beforeTap(args[0]);
      await p.touch(spot.x, spot.y);
    } else throw new Error(`the page cannot run "${line}"`);
  }
}

function percentile(sorted, q) { return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]; }

test('a phone goes from the start to a saved picture by touch; a reload keeps what it stored, offline too', async () => {
  const context = await browser.newContext({
    viewport: { width: W / DPR, height: H / DPR }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true,
    acceptDownloads: true, locale: 'en-US', permissions: ['camera'],
  });
  const p = await openPage(context);
  const size = await p.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(size, [W, H], 'the canvas has the viewport size times the pixel ratio');

  let download;
  await walk(p, road, probe.spots, node => {
    if (node === 'Save') download = p.page.waitForEvent('download', { timeout: SCENE_TIMEOUT });
  });
  const file = await download;
  const name = file.suggestedFilename();
  const albumFile = p.lines.map(l => /Saved (\S+)$/.exec(l)).find(Boolean)?.[1] || '';
  assert.equal(albumFile.split('/').pop(), name, 'the download is named like the album file');
  assert.match(name, /^\d{14}\.png$/, 'named by the time it was saved, as on a phone');
  const saved = pngInfo(readFileSync(await file.path()));
  assert.deepEqual(saved, probe.picture, 'the same picture as the node program saves');
  assert.ok(saved.colorType === 2 || saved.colorType === 0, `a PNG without alpha (colour type ${saved.colorType})`);

  // The workspace as the page measured its own steps: standing still, then with the photo dragged
  // round by a finger, which changes every frame.
  const firstVisitBytes = server.sentBytes;
  const lastSteps = async n => (await p.page.evaluate(n => Module.gzPage.frameMs.slice(-n), n)).sort((a, b) => a - b);
  await p.frames(120);
  const still = await lastSteps(120);
  const touchAt = (type, i) => p.cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: 180 + 40 * Math.sin(i / 10), y: 300 + 40 * Math.cos(i / 10), id: 1 }],
  });
  await touchAt('touchStart', 0);
  for (let i = 1; i <= 120; ++i) {
    await touchAt('touchMove', i);
    await p.frames(1);
  }
  await touchAt('touchEnd', 0);
  const dragged = await lastSteps(120);
  const figure = ms => ({ median: percentile(ms, 0.5), p99: percentile(ms, 0.99), frames: ms.length });
  writeFileSync(join(out, 'figures.json'), JSON.stringify({
    workspaceStillFrameMs: figure(still), workspaceDragFrameMs: figure(dragged), firstVisitBytes,
  }, null, 2));

  // What the visit stored reaches IndexedDB before the reload.
  await p.page.waitForFunction(() => !Module.gzPersist || !Module.gzPersist.running);
  await p.page.reload();
  p.scenes.length = 0;
  await p.until('the app to start again', () => p.scenes.length > 0);
  await p.frames(75);
  assert.equal(p.scene(), 'MainMenu', 'a second visit goes straight to the main menu');

  // Installed: with the network gone the page still starts, from the service worker's cache.
  const before = server.sentBytes;
  await context.setOffline(true);
  await p.page.reload();
  p.scenes.length = 0;
  await p.until('the app to start offline', () => p.scenes.length > 0);
  await p.frames(75);
  assert.equal(p.scene(), 'MainMenu', 'offline, the app starts as before');
  assert.equal(server.sentBytes, before, 'nothing came from the server while offline');

  // A photo from the gallery: the tap opens the browser's file chooser, the chosen file is framed.
  await context.setOffline(false);
  let chosen;
  await walk(p, galleryRoad, probe.gallerySpots, node => {
    if (node !== 'Gallery') return;
    chosen = p.page.waitForEvent('filechooser', { timeout: SCENE_TIMEOUT }).then(async c => {
      assert.equal(c.element() && await c.element().getAttribute('accept'), 'image/*');
      await c.setFiles(photo);
    });
  });
  await chosen;
  assert.ok(p.lines.some(l => l.includes('Image path: /tmp/picked-')), 'the chosen file reached the app');

  // The live camera view plays the browser's camera.
  await p.page.reload();
  p.scenes.length = 0;
  await walk(p, cameraRoad, probe.cameraSpots);
  const camera = await p.page.evaluate(() => Object.values(Module.gzCameras || {})
    .filter(c => typeof c === 'object').map(c => ({ state: c.state, error: c.error, copied: c.time >= 0 })));
  assert.deepEqual(camera, [{ state: 'playing', error: '', copied: true }], 'one camera plays into the app');

  // Turned sideways, the canvas follows the viewport.
  await p.page.setViewportSize({ width: H / DPR, height: W / DPR });
  await p.frames(10);
  const turned = await p.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(turned, [H, W], 'the canvas follows a rotation');
  await context.close();
});
