// The local web server on hostile requests: a malformed one gets 400 and the next still works; a
// symlink that leads out of the served folder is not followed, one that stays inside is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from './serve.mjs';

// The status of a GET for a raw path, sent as written (no client-side normalising).
function statusOf(port, path) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path, method: 'GET' }, res => {
      res.resume();
      res.on('end', () => done(res.statusCode));
    });
    req.on('error', fail);
    req.end();
  });
}

test('bad requests get 400, symlinks out of the folder are refused, and the server goes on', async () => {
  const top = await mkdtemp(join(tmpdir(), 'gramzel-serve-'));
  const site = join(top, 'site');
  await mkdir(join(site, 'sub'), { recursive: true });
  await writeFile(join(site, 'index.html'), '<p>hello</p>');
  await writeFile(join(site, 'sub', 'a.json'), '{}');
  await writeFile(join(top, 'secret.txt'), 'not for the page');
  await symlink(join(top, 'secret.txt'), join(site, 'leak.txt'));
  await symlink(top, join(site, 'up'));
  await symlink(join(site, 'sub', 'a.json'), join(site, 'inside.json'));
  const server = await serve(site, 0);
  const port = server.address().port;
  try {
    const cases = [
      ['/', 200],
      ['/%', 400],
      ['/%E0%A4%A', 400],
      ['/a%00b', 400],
      ['/leak.txt', 403],
      ['/up/secret.txt', 403],
      ['/inside.json', 200],
      ['/../secret.txt', 404],
      ['/missing.html', 404],
      ['/sub/a.json', 200],
    ];
    for (const [path, status] of cases) assert.equal(await statusOf(port, path), status, path);
  } finally {
    server.close();
    await rm(top, { recursive: true, force: true });
  }
});
