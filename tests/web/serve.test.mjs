// The local web server on hostile requests: a malformed one gets 400 and the next still works; a
// symlink that leads out of the served folder is not followed, one that stays inside is. And the
// build's precompressed copies: each browser gets the coding it accepts, decoding to the file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtemp, mkdir, rm, symlink, utimes, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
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

// A GET with the given Accept-Encoding: { status, encoding, vary, etag, body (as sent) }.
function fetchRaw(port, path, acceptEncoding, etag) {
  return new Promise((done, fail) => {
    const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
    if (etag) headers['If-None-Match'] = etag;
    const req = request({ host: '127.0.0.1', port, path, method: 'GET', headers }, res => {
      const parts = [];
      res.on('data', d => parts.push(d));
      res.on('end', () => done({ status: res.statusCode, encoding: res.headers['content-encoding'] || '',
        vary: res.headers.vary || '', etag: res.headers.etag, body: Buffer.concat(parts) }));
    });
    req.on('error', fail);
    req.end();
  });
}

function decoded(r) {
  if (r.encoding === 'br') return brotliDecompressSync(r.body);
  if (r.encoding === 'gzip') return gunzipSync(r.body);
  return r.body;
}

test('precompressed copies go to browsers that accept them, a stale one never', async () => {
  const site = await mkdtemp(join(tmpdir(), 'gramzel-serve-'));
  const program = Buffer.from('program '.repeat(5000));
  await writeFile(join(site, 'app.wasm'), program);
  // Marked so that the test sees which copy was sent.
  await writeFile(join(site, 'app.wasm.br'), brotliCompressSync(Buffer.from('from the .br copy')));
  await writeFile(join(site, 'app.wasm.gz'), gzipSync(Buffer.from('from the .gz copy')));
  // Only an old .gz beside a newer file: left over from an earlier build.
  await writeFile(join(site, 'page.js'), 'new page '.repeat(100));
  await writeFile(join(site, 'page.js.gz'), gzipSync(Buffer.from('old page')));
  const old = new Date(Date.now() - 60000);
  await utimes(join(site, 'page.js.gz'), old, old);
  const server = await serve(site, 0);
  const port = server.address().port;
  try {
    const cases = [
      // accept-encoding, path, coding sent, what it decodes to
      ['gzip, deflate, br, zstd', '/app.wasm', 'br', 'from the .br copy'],
      ['gzip, deflate', '/app.wasm', 'gzip', 'from the .gz copy'],
      ['br;q=0, gzip', '/app.wasm', 'gzip', 'from the .gz copy'],
      ['*', '/app.wasm', 'br', 'from the .br copy'],
      [undefined, '/app.wasm', '', program.toString()],
      ['identity', '/app.wasm', '', program.toString()],
      ['gzip, br', '/page.js', 'gzip', 'new page '.repeat(100)],
    ];
    const etags = new Set();
    for (const [accept, path, coding, text] of cases) {
      const r = await fetchRaw(port, path, accept);
      const what = `${path} for "${accept}"`;
      assert.equal(r.status, 200, what);
      assert.equal(r.encoding, coding, what);
      assert.equal(decoded(r).toString(), text, what);
      assert.match(r.vary, /Accept-Encoding/, what);
      if (path === '/app.wasm') etags.add(r.etag);
    }
    // Each coding has its own tag, and a cached copy is revalidated in its own coding.
    assert.equal(etags.size, 3);
    const br = await fetchRaw(port, '/app.wasm', 'br');
    assert.equal((await fetchRaw(port, '/app.wasm', 'br', br.etag)).status, 304);
    assert.equal((await fetchRaw(port, '/app.wasm', 'gzip', br.etag)).status, 200);
  } finally {
    server.close();
    await rm(site, { recursive: true, force: true });
  }
});
