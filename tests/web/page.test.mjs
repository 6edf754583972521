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
const cutoutRoad = join(here, 'page-cutout.script');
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
  const cutoutSpots = runNode(dir, cutoutRoad).slice(spots.length + gallerySpots.length + cameraSpots.length);
  return { spots, gallerySpots, cameraSpots, cutoutSpots, picture: pngInfo(readFileSync(saved[0])) };
}

let server, browser, probe, work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'gramzel-page-'));
  mkdirSync(out, { recursive: true });
  probe = probeRoads(work);
  server = await serve(join(build, 'page'), 0);
  // The browser's stand-in camera, granted without asking.
  // The machine is offline: Chromium is kept from calling home. Its sandbox needs a user other
  // than root.
  const quiet = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  const sandbox = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
    args: [...quiet, ...sandbox, '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'] });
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
  // Fingers on the screen at app spots (pixels from the bottom-left), each { x, y, id }: a touch
  // event of `type` with the fingers that are down after it.
  fingers(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(f => ({ x: f.x / DPR, y: (H - f.y) / DPR, id: f.id })),
    });
  }
  // The app's own step times (ms) of the last n frames, sorted.
  async lastSteps(n) {
    return (await this.page.evaluate(n => Module.gzPage.frameMs.slice(-n), n)).sort((a, b) => a - b);
  }
  // Runs `what` with the CPU slowed down `rate` times, as a mid-range phone is next to this machine.
  async throttled(rate, what) {
    await this.cdp.send('Emulation.setCPUThrottlingRate', { rate });
    try { return await what(); } finally { await this.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 }); }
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
      await beforeTap(args[0]);
      await p.touch(spot.x, spot.y);
    } else throw new Error(`the page cannot run "${line}"`);
  }
}

function percentile(sorted, q) { return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]; }
const figure = ms => ({ median: percentile(ms, 0.5), p99: percentile(ms, 0.99), frames: ms.length });

// What the tests measure, written to figures.json and printed as they go.
const figures = {};
function writeFigures() {
  writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log('figures: ' + JSON.stringify(figures));
}

// The eraser's picture, in CSS pixels of the 360 x 640 screen: what a pinch must leave as it was.
const ERASER_PICTURE = { x: 0, y: 60, width: 360, height: 400 };
const sameShot = (a, b) => Buffer.compare(a, b) === 0;

// On the eraser: a one-finger stroke across the picture with the CPU slowed down 4 times (its step
// times are returned), which ends down on the buttons, where the brush ring hides; then a pinch
// whose second finger lands two frames after the first, spreading and closing again, which zooms
// the picture (the view goes back to its place once closed) and must leave it unerased.
async function strokeThenPinch(p) {
  const erasing = await p.throttled(4, async () => {
    await p.fingers('touchStart', [{ x: 300, y: 1133, id: 1 }]);
    for (let i = 1; i <= 60; ++i) {
      const f = i / 60;
      await p.fingers('touchMove', [f < 0.7 ? { x: 300 + 480 * f / 0.7, y: 1133, id: 1 } : { x: 780 - 240 * (f - 0.7) / 0.3, y: 1133 - 983 * (f - 0.7) / 0.3, id: 1 }]);
      await p.frames(1);
    }
    await p.fingers('touchEnd', []);
    return p.lastSteps(60);
  });
  await p.frames(3);
  const before = await p.page.screenshot({ clip: ERASER_PICTURE, scale: 'css' });
  // Up and down the picture; the first finger ends low, on the buttons, where the ring hides.
  const a = y => ({ x: 540, y, id: 1 }), b = y => ({ x: 540, y, id: 2 });
  await p.fingers('touchStart', [a(1033)]);
  await p.frames(2);
  await p.fingers('touchStart', [a(1033), b(1233)]);
  await p.frames(1);
  for (let i = 1; i <= 10; ++i) {
    await p.fingers('touchMove', [a(1033 - 20 * i), b(1233 + 20 * i)]);
    await p.frames(1);
  }
  await p.frames(2);
  const zoomed = await p.page.screenshot({ clip: ERASER_PICTURE, scale: 'css' });
  for (let i = 1; i <= 10; ++i) {
    await p.fingers('touchMove', [a(833 - 68 * i), b(1433 - 124 * i)]);
    await p.frames(1);
  }
  await p.fingers('touchEnd', []);
  await p.frames(3);
  const pageZoom = await p.page.evaluate(() => window.visualViewport ? window.visualViewport.scale : 1);
  assert.equal(pageZoom, 1, 'the browser did not zoom the page itself');
  const after = await p.page.screenshot({ clip: ERASER_PICTURE, scale: 'css' });
  writeFileSync(join(out, 'page-eraser-pinch-before.png'), before);
  writeFileSync(join(out, 'page-eraser-pinch-zoomed.png'), zoomed);
  writeFileSync(join(out, 'page-eraser-pinch-after.png'), after);
  assert.ok(!sameShot(before, zoomed), 'the pinch zooms the picture');
  assert.ok(sameShot(before, after), 'the pinch erased nothing, and the view is back in its place');
  return erasing;
}

// In the text field being edited: Polish words composed letter by letter, as a phone's keyboard
// composes, each committed at its end; each must show while composed and come out once.
async function composeInTheField(p) {
  const field = () => p.page.evaluate(() => Module.gzPage.fieldText);
  const start = await field();
  assert.equal(start, 'Hello, baby!', 'the typed text is in the field');
  let want = start;
  for (const word of [' Cześć', ' bobas']) {
    for (let i = 1; i <= word.length; ++i) {
      await p.cdp.send('Input.imeSetComposition', { text: word.slice(0, i), selectionStart: i, selectionEnd: i });
      await p.frames(1);
    }
    assert.equal(await field(), want + word, `"${word.trim()}" shows while it is composed`);
    await p.cdp.send('Input.insertText', { text: word });
    await p.frames(2);
    want += word;
    assert.equal(await field(), want, `"${word.trim()}" comes out once when committed`);
  }
}

test('a phone goes from the start to a saved picture by touch; a reload keeps what it stored, offline too', async () => {
  const context = await browser.newContext({
    viewport: { width: W / DPR, height: H / DPR }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true,
    acceptDownloads: true, locale: 'en-US', permissions: ['camera'],
  });
  const p = await openPage(context);
  const size = await p.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(size, [W, H], 'the canvas has the viewport size times the pixel ratio');
  // Served cross-origin isolated, the page runs the threaded program, which draws on two workers.
  assert.deepEqual(await p.page.evaluate(() => [crossOriginIsolated, Module.gzProgram, Module.gzRenderWorkers]),
    [true, 'gramzel-mt', 2], 'isolated: the threaded program with two render workers');

  let download, eraserVisits = 0, erasingMs = [];
  await walk(p, road, probe.spots, async node => {
    if (node === 'Choice/Eraser') ++eraserVisits;
    // On the second visit to the eraser: a stroke with the CPU slowed down, then a pinch, which
    // must zoom the picture and erase nothing of it.
    if (node === 'Confirm' && p.scene() === 'Eraser' && eraserVisits === 2) erasingMs = await strokeThenPinch(p);
    if (node === 'Save') {
      await composeInTheField(p);
      download = p.page.waitForEvent('download', { timeout: SCENE_TIMEOUT })
        .catch(e => { throw new Error(`${e.message}; log:\n${p.lines.slice(-30).join('\n')}`); });
    }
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
  // round by a finger, which changes every frame, then the same with the CPU slowed down 4 times.
  const firstVisitBytes = server.sentBytes;
  await p.frames(120);
  const still = await p.lastSteps(120);
  const dragRound = async () => {
    const at = i => [{ x: 540 + 120 * Math.sin(i / 10), y: 1020 + 120 * Math.cos(i / 10), id: 1 }];
    await p.fingers('touchStart', at(0));
    for (let i = 1; i <= 120; ++i) {
      await p.fingers('touchMove', at(i));
      await p.frames(1);
    }
    await p.fingers('touchEnd', []);
    return p.lastSteps(120);
  };
  const dragged = await dragRound();
  const draggedThrottled = await p.throttled(4, dragRound);
  figures.workspaceStillFrameMs = figure(still);
  figures.workspaceDragFrameMs = figure(dragged);
  figures.workspaceDragFrameMsCpu4x = figure(draggedThrottled);
  figures.eraserStrokeFrameMsCpu4x = figure(erasingMs);
  figures.firstVisitBytes = firstVisitBytes;

  // What the visit stored reaches IndexedDB before the reload.
  await p.page.waitForFunction(() => !Module.gzPersist || !Module.gzPersist.running);
  await p.page.reload();
  p.scenes.length = 0;
  await p.until('the app to start again', () => p.scenes.length > 0);
  await p.frames(75);
  assert.equal(p.scene(), 'MainMenu', 'a second visit goes straight to the main menu');

  // Standing still, the page uploads nothing to the screen.
  const uploadsBefore = await p.page.evaluate(() => Module.gzPage.uploads);
  const stillFrom = Date.now();
  await p.frames(120);
  const stillUploads = (await p.page.evaluate(() => Module.gzPage.uploads)) - uploadsBefore;
  figures.mainMenuStillUploadsPerSecond = stillUploads / ((Date.now() - stillFrom) / 1000);
  console.log(`uploads per second standing still on the main menu: ${figures.mainMenuStillUploadsPerSecond}`);
  assert.equal(stillUploads, 0, 'nothing is uploaded while nothing changes');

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

  // Framing in landscape, the photo dragged round with the CPU slowed down 4 times.
  await p.page.setViewportSize({ width: H / DPR, height: W / DPR });
  await p.frames(10);
  figures.framingLandscapeDragFrameMsCpu4x = figure(await p.throttled(4, async () => {
    // Landscape: the app's screen is H wide and W high.
    const at = i => [{ x: 960 + 100 * Math.sin(i / 10), y: 540 + 100 * Math.cos(i / 10), id: 1 }];
    const turned = { x: f => f.x / DPR, y: f => (W - f.y) / DPR };
    const send = (type, points) => p.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(f => ({ x: turned.x(f), y: turned.y(f), id: f.id })) });
    await send('touchStart', at(0));
    for (let i = 1; i <= 90; ++i) {
      await send('touchMove', at(i));
      await p.frames(1);
    }
    await send('touchEnd', []);
    return p.lastSteps(90);
  }));
  await p.page.setViewportSize({ width: W / DPR, height: H / DPR });
  await p.frames(10);
  writeFigures();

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

// A screenshot's pixels (RGBA, rows from the top), decoded by the browser.
function pixelsOf(p, png) {
  return p.page.evaluate(async b64 => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, png.toString('base64'));
}

// The automatic cut-out in the page: its program is no part of the page's own and starts, in a
// worker of its own, on the first use; the eraser then opens with the backdrop gone from the
// sample portrait, where the plain soft eraser shows it all.
test('"Remove background" cuts the portrait out in a worker and the eraser opens with the backdrop gone', async () => {
  const context = await browser.newContext({
    viewport: { width: W / DPR, height: H / DPR }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true, locale: 'en-US',
  });
  const spot = (list, name, nth = 0) => list.filter(s => s.path === name)[nth];
  const tap = async s => { await p.touch(s.x, s.y); await p.frames(3); };
  const reach = name => p.until(`scene ${name}`, () => p.scene() === name);
  const p = await openPage(context);
  await p.frames(75);
  await tap(spot(probe.spots, 'Welcome1/Next'));
  await tap(spot(probe.spots, 'Welcome2/Begin'));
  await reach('MainMenu');
  assert.equal(await p.page.evaluate(() => typeof Module.gzCutout), 'undefined', 'no cut-out worker before a photo');
  await tap(spot(probe.spots, 'NewProject'));
  await reach('PictureSource');
  await tap(spot(probe.cutoutSpots, 'Samples/Container/Face'));
  await reach('Framing');
  await p.touch(540, 960);
  await tap(spot(probe.cutoutSpots, 'Confirm', 0));
  await reach('CutOut');
  const choice = () => tap(spot(probe.cutoutSpots, 'Confirm', 1));

  // The soft eraser on the cut as it is, for the picture before.
  await choice();
  await tap(spot(probe.spots, 'Choice/Eraser'));
  await reach('Eraser');
  await p.frames(10);
  const plain = await p.page.screenshot({ clip: ERASER_PICTURE, scale: 'css' });
  await p.back();
  await reach('CutOut');
  await p.frames(3);

  // Back while it works cancels it: the worker stops, the choice stays.
  const eraser = spot(probe.spots, 'Choice/Eraser'), brush = spot(probe.cutoutSpots, 'Choice/MaskBrush');
  const removeBackground = () => p.touch(2 * eraser.x - brush.x, 2 * eraser.y - brush.y);
  await choice();
  await removeBackground();
  await p.page.screenshot({ path: join(out, 'page-cutout-busy.png'), scale: 'css' });
  await p.back();
  await p.until('the cut-out cancelled', () => p.lines.some(l => l.includes('AutoCutout: cancelled')));
  assert.equal(await p.page.evaluate(() => Module.gzCutout.worker), null, 'the cancelled worker was stopped');
  await p.frames(10);
  assert.equal(p.scene(), 'CutOut', 'back cancelled the cut-out and stayed');

  const scenesBefore = p.scenes.length;
  const started = Date.now();
  await removeBackground();
  await p.until('the eraser with the cut-out', () => p.scene() === 'Eraser' && p.scenes.length > scenesBefore);
  figures.pageCutoutMs = Date.now() - started;
  await p.frames(10);
  const cut = await p.page.screenshot({ clip: ERASER_PICTURE, scale: 'css' });
  writeFileSync(join(out, 'page-cutout-plain.png'), plain);
  writeFileSync(join(out, 'page-cutout-eraser.png'), cut);
  await p.page.screenshot({ path: join(out, 'page-cutout-screen.png'), scale: 'css' });
  // One for the framing's face search, which the cancel stopped, and one since.
  const workers = await p.page.evaluate(() => Module.gzCutout.started);
  assert.equal(workers, 2, 'a new worker after the cancel, none besides');
  assert.ok(p.lines.every(l => !/AutoCutout: (?!cancelled)/.test(l)), 'the cut-out reported no failure');

  // The mean colour of a part of the picture (fractions of the shot from its top-left).
  const mean = (shot, x0, y0, x1, y1) => {
    const sum = [0, 0, 0];
    let n = 0;
    for (let y = Math.round(y0 * shot.height); y < Math.round(y1 * shot.height); ++y)
      for (let x = Math.round(x0 * shot.width); x < Math.round(x1 * shot.width); ++x, ++n)
        for (let c = 0; c < 3; ++c) sum[c] += shot.data[4 * (y * shot.width + x) + c];
    return sum.map(v => Math.round(v / n));
  };
  const a = await pixelsOf(p, plain), b = await pixelsOf(p, cut);
  // The picture's top-left corner is the warm grey backdrop before, and the eraser's cool grey
  // squares after; the neck, below the first visit's tip, is skin in both.
  const corner = [mean(a, 0.06, 0.15, 0.16, 0.26), mean(b, 0.06, 0.15, 0.16, 0.26)];
  const neck = [mean(a, 0.45, 0.70, 0.55, 0.76), mean(b, 0.45, 0.70, 0.55, 0.76)];
  figures.pageCutoutColours = { corner, neck };
  writeFigures();
  const warmth = ([r, , b]) => r - b;
  assert.ok(warmth(corner[0]) > 10, `the backdrop shows in the plain eraser (${corner[0]})`);
  assert.ok(warmth(corner[1]) <= 0 && corner[1][1] > 140, `the backdrop is gone after "Remove background" (${corner[1]})`);
  assert.ok(warmth(neck[0]) > 40 && warmth(neck[1]) > 40, `the neck stays (${neck})`);
  await context.close();
});

// A phone's back on the first screens: the welcome pop-up and the main menu quit on back in the
// app, which a tab cannot do; the page leaves instead, as a web app's first screen does, and where
// the tab has nothing before it, it stays. Either way the app keeps going, and the tab's history
// holds one entry for the app's back at most, however many screens were passed.
test('back on the welcome and the main menu never leaves a dead app; one history entry for back', async () => {
  const context = await browser.newContext({
    viewport: { width: W / DPR, height: H / DPR }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true, locale: 'en-US',
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const spot = name => probe.spots.find(s => s.path === name);
  const tap = (p, name) => p.touch(spot(name).x, spot(name).y);

  // Opened as the tab's first page (as from a link in another app): back has nowhere to go.
  const page = await context.newPage();
  const p = new Page(page, await context.newCDPSession(page));
  await page.evaluate(u => { setTimeout(() => location.replace(u), 0); }, url);
  await page.waitForURL(url);
  await page.waitForLoadState('load');
  await p.until('the app to start', () => p.scenes.length > 0);
  await p.frames(75);
  const entries = async () => (await p.cdp.send('Page.getNavigationHistory')).entries.length;
  assert.equal(await entries(), 2, 'the page and the entry for the app\'s back');
  const staysAfterBack = async what => {
    await p.back();
    await p.frames(20);
    assert.equal(page.url(), url, `${what}: nothing before the app, so it stays`);
  };
  await staysAfterBack('back on the welcome');
  await tap(p, 'Welcome1/Next');
  await tap(p, 'Welcome2/Begin');
  await p.until('the main menu after back on the welcome', () => p.scene() === 'MainMenu');
  await staysAfterBack('back on the main menu');
  await tap(p, 'NewProject');
  await p.until('the picture source after back on the main menu', () => p.scene() === 'PictureSource');
  assert.equal(await entries(), 2, 'the page and one entry for the app\'s back');
  await p.back();
  await p.until('the main menu, back from the picture source', () => p.scene() === 'MainMenu');
  await tap(p, 'NewProject');
  await p.until('the picture source again', () => p.scene() === 'PictureSource');
  assert.equal(await entries(), 2, 'going back and forth adds no entries');

  // Opened from another page: back on the main menu goes back to it, and forward brings the app
  // back, working.
  await page.goto('about:blank');
  await page.goto(url);
  p.scenes.length = 0;
  await p.until('the app to start from another page', () => p.scenes.length > 0);
  await p.frames(75);
  assert.equal(p.scene(), 'MainMenu');
  await p.back();
  await page.waitForURL('about:blank');
  // The browser may start the page afresh or bring it back as it was.
  p.scenes.length = 0;
  await page.goForward();
  await p.frames(120);
  if (p.scenes.length > 0) await p.until('the main menu after forward', () => p.scene() === 'MainMenu');
  await p.frames(30);
  await tap(p, 'NewProject');
  await p.until('the picture source after coming back', () => p.scene() === 'PictureSource');
  await context.close();
});

// A host that does not send the isolation headers gets the single-thread program, which works as
// before: the start screen comes, a tap goes on to the main menu.
test('served without cross-origin isolation, the page runs the single-thread program', async () => {
  const plain = await serve(join(build, 'page'), 0, { isolated: false });
  const context = await browser.newContext({
    viewport: { width: W / DPR, height: H / DPR }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true, locale: 'en-US',
  });
  try {
    const page = await context.newPage();
    const p = new Page(page, await context.newCDPSession(page));
    const asked = [];
    page.on('request', r => asked.push(new URL(r.url()).pathname));
    await page.goto(`http://127.0.0.1:${plain.address().port}/`);
    await p.until('the start screen', () => p.scenes.includes('Start'));
    assert.deepEqual(await page.evaluate(() => [crossOriginIsolated, Module.gzProgram, Module.gzRenderWorkers]),
      [false, 'gramzel', 0], 'not isolated: the single-thread program, drawing on the main thread alone');
    assert.ok(!asked.some(f => /gramzel-mt/.test(f)), `nothing of the threaded program was fetched: ${asked.join(' ')}`);
    assert.ok(p.lines.every(l => !/page error/.test(l)), p.lines.join('\n'));
  } finally {
    await context.close();
    plain.close();
  }
});

// A first visit over a phone network ("fast 3G": 180 kB/s down, 562 ms latency) from a cold cache.
test('a cold first visit over fast 3G: time to the start screen and bytes, printed', async () => {
  const context = await browser.newContext({
    viewport: { width: W / DPR, height: H / DPR }, deviceScaleFactor: DPR, isMobile: true, hasTouch: true, locale: 'en-US',
  });
  const page = await context.newPage();
  const p = new Page(page, await context.newCDPSession(page));
  await p.cdp.send('Network.enable');
  await p.cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 562, downloadThroughput: 180 * 1024, uploadThroughput: 84 * 1024,
  });
  // Bytes as they came over the (emulated) network, headers included, and each file's size as the
  // page got it (decoded), by the time they finished.
  let firstVisitBytes = 0;
  const files = new Map();
  p.cdp.on('Network.responseReceived', e => {
    files.set(e.requestId, { name: new URL(e.response.url).pathname.slice(1) || 'index.html', raw: 0, wire: 0,
      coding: e.response.headers['Content-Encoding'] || e.response.headers['content-encoding'] || '' });
  });
  p.cdp.on('Network.dataReceived', e => { const f = files.get(e.requestId); if (f) f.raw += e.dataLength; });
  p.cdp.on('Network.loadingFinished', e => {
    firstVisitBytes += e.encodedDataLength;
    const f = files.get(e.requestId);
    if (f) { f.wire = e.encodedDataLength; f.doneAt = Date.now() - started; }
  });
  const table = (from, to) => [...files.values()].filter(f => f.doneAt > from && f.doneAt <= to)
    .map(f => `  ${f.name.padEnd(24)} ${(f.raw / 1e3).toFixed(0).padStart(6)} kB raw ${(f.wire / 1e3).toFixed(0).padStart(6)} kB on the wire${f.coding ? ' (' + f.coding + ')' : ''}`).join('\n');
  const started = Date.now();
  let progressSeen = 0;
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await p.until('the start screen over fast 3G', () => p.scenes.includes('Start'), 180000);
  // The start screen's splash lasts a second before the welcome can be tapped.
  const startMs = Date.now() - started + 1000;
  progressSeen = await page.evaluate(() => (document.getElementById('loading') ? 1 : 0) + (typeof loading === 'object' ? 1 : 0));
  figures.fast3gStartScreenMs = startMs;
  figures.fast3gStartScreenBytes = firstVisitBytes;
  console.log(`fast 3G cold start: start screen usable after ${(startMs / 1000).toFixed(1)} s, ${(firstVisitBytes / 1e6).toFixed(2)} MB:\n${table(-1, startMs - 1000)}`);
  assert.ok(progressSeen >= 1, 'the page had its loading screen');
  // Isolated, the threaded program is the one fetched; the single-thread one is not fetched as well.
  assert.equal(await page.evaluate(() => Module.gzProgram), 'gramzel-mt');
  assert.ok(![...files.values()].some(f => /^gramzel\.(js|wasm)$/.test(f.name)), 'only one of the two programs came');
  // The rest comes in the background while the start screen is up: the main menu's pictures, then
  // everything else a first visit fetches (the larger text fonts only come once a picture is begun).
  await page.waitForFunction(() => Module.gzMenuReady === true, null, { timeout: 180000, polling: 200 });
  figures.fast3gMainMenuReadyMs = Date.now() - started;
  await page.waitForFunction(() => Module.gzLaterReady === true, null, { timeout: 180000, polling: 500 });
  figures.fast3gEverythingMs = Date.now() - started;
  // The service worker's own check of the files it caches comes last.
  await page.waitForTimeout(3000);
  figures.fast3gEverythingBytes = firstVisitBytes;
  console.log(`fast 3G cold start: the main menu's pictures in after ${(figures.fast3gMainMenuReadyMs / 1000).toFixed(1)} s, everything after ${(figures.fast3gEverythingMs / 1000).toFixed(1)} s, ${(firstVisitBytes / 1e6).toFixed(2)} MB in all:\n${table(startMs - 1000, Infinity)}`);
  assert.equal(await page.evaluate(() => Module.gzFontsReady === true), false, 'the larger text fonts wait for a picture to be begun');
  writeFigures();
  await context.close();
});

test('the first visit over fast 3G is usable within 15 s and within 5 MB', () => {
  assert.ok(figures.fast3gStartScreenMs <= 15000, `${figures.fast3gStartScreenMs} ms`);
  assert.ok(figures.fast3gEverythingBytes <= 5e6, `${figures.fast3gEverythingBytes} bytes`);
});
