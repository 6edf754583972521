// The page's packages as the web build staged them (build-web/page-assets*): every asset reaches the
// page once, in its own package or as a link; what the start screen shows is in the first package,
// what the main menu shows in the first two; pictures changed to WebP keep their names as links; the
// cut-down interface fonts are not what the text items get.
//   GRAMZEL_WEB_BUILD  the web build folder (default build-web)
//   GRAMZEL_ASSETS     the host asset folder it staged (default build-web-host/assets)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = process.env.GRAMZEL_WEB_BUILD || join(root, 'build-web');
const assets = process.env.GRAMZEL_ASSETS || join(root, 'build-web-host', 'assets');
const scenes = join(root, 'scenes');
const parts = ['page-assets', 'page-assets-menu', 'page-assets-later', 'page-assets-fonts'];

function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { recursive: true }).filter(f => statSync(join(dir, f)).isFile());
}

// Where each asset the page has sits: "part" for a staged file, "link" for a name made a link.
const staged = new Map();
for (const part of parts) for (const f of filesUnder(join(build, part))) staged.set(f, part);
const links = new Map(readFileSync(join(build, 'page-assets.links'), 'utf8').split('\n').filter(Boolean)
  .map(line => line.split(' ').map(p => relative(assets, p))));

// The part a name's bytes come from, following links; undefined when they come from nowhere.
function partOf(name, seen = new Set()) {
  if (staged.has(name)) return staged.get(name);
  if (!links.has(name) || seen.has(name)) return undefined;
  seen.add(name);
  return partOf(links.get(name), seen);
}

// The asset files a scene names, through its prefabs.
function namedBy(file, found = new Set()) {
  const walk = v => {
    if (typeof v === 'string') {
      if (/\.(png|ttf|otf)$/.test(v)) found.add(v);
      else if (/^prefabs\/.*\.json$/.test(v)) namedBy(join(scenes, v), found);
    } else if (v && typeof v === 'object') for (const x of Object.values(v)) walk(x);
  };
  walk(JSON.parse(readFileSync(file, 'utf8')));
  return found;
}

test('every asset reaches the page once, and every link leads to a file', () => {
  const omitted = /^fonts\/MaterialIcons-Regular\.ttf$/;
  for (const f of filesUnder(assets).filter(f => !f.startsWith('.manifest') && !omitted.test(f))) {
    const here = [staged.has(f), links.has(f)].filter(Boolean).length;
    assert.equal(here, 1, `${f}: staged or linked exactly once`);
    assert.ok(partOf(f), `${f}: its link leads to a staged file`);
  }
  for (const [name, target] of links) assert.ok(partOf(target), `${name} -> ${target}`);
});

test('the start screen needs only the first package, the main menu the first two', () => {
  const cases = [['Start.json', ['page-assets']], ['MainMenu.json', ['page-assets', 'page-assets-menu']]];
  for (const [scene, allowed] of cases) {
    const names = namedBy(join(scenes, scene));
    assert.ok(names.size > 5, `${scene} names its pictures and fonts`);
    for (const name of names) assert.ok(allowed.includes(partOf(name)), `${scene}: ${name} comes from ${partOf(name)}`);
  }
});

test('WebP pictures keep their names; text fonts stay whole where the interface ones are cut down', () => {
  const webp = [...staged.keys()].filter(f => f.endsWith('.webp'));
  assert.ok(webp.length > 0, 'some pictures became WebP');
  for (const f of webp) {
    const png = f.replace(/\.webp$/, '.png');
    assert.equal(links.get(png), f, `${png} is a link to ${f}`);
    const bytes = readFileSync(join(build, staged.get(f), f));
    assert.equal(bytes.subarray(8, 12).toString('latin1'), 'WEBP', f);
  }
  const size = f => statSync(join(build, staged.get(f), f)).size;
  assert.ok(size('fonts/DejaVuSans.ttf') < statSync(join(assets, 'fonts/DejaVuSans.ttf')).size / 2, 'the interface font is cut down');
  assert.equal(size('fonts/text/dejavu.ttf'), statSync(join(assets, 'fonts/text/dejavu.ttf')).size, 'the text item font is whole');
});
