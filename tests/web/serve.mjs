// Serves a folder on 127.0.0.1 only, cross-origin isolated (COOP/COEP), compressed for clients
// that accept it and revalidated by ETag, as a static host would: FILE.br or FILE.gz beside a file
// (the build writes them, see src/platform/web/Precompress.mjs) is sent as it is, with that
// Content-Encoding, to a browser that accepts brotli or gzip; other text is gzipped on the fly.
// Usage: node serve.mjs DIR [PORT]; PORT 0 picks a free one. Prints "serving http://127.0.0.1:PORT/"
// once listening. The server counts the body bytes it sent (server.sentBytes), for measuring a
// visit. A request it
// cannot make sense of gets 400 and the server goes on; files are served only when their real path
// (symlinks followed) lies inside the folder.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.css': 'text/css',
};
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.css']);

// The path a request names, or null when its URL or its percent escapes are malformed.
function requestPath(url) {
  try {
    return decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
}

// Whether a client accepts a content coding: named in Accept-Encoding (or "*") without q=0.
function accepts(header, coding) {
  return header.split(',').some(part => {
    const [name, ...params] = part.trim().toLowerCase().split(';').map(s => s.trim());
    if (name !== coding && name !== '*') return false;
    const q = params.find(p => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

// The precompressed copy to send for a file, { path, encoding }, or null: brotli before gzip, and
// only a copy at least as new as the file itself (an older one is left over from an earlier build).
async function precompressed(real, st, acceptEncoding) {
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepts(acceptEncoding, encoding)) continue;
    try {
      const copy = await stat(real + suffix);
      if (copy.isFile() && copy.mtimeMs >= st.mtimeMs) return { path: real + suffix, encoding };
    } catch {}
  }
  return null;
}

// `isolated: false` leaves out the isolation headers, as a host that does not send them would.
export function serve(dir, port = 0, { isolated = true } = {}) {
  const root = resolve(dir);
  const realRoot = realpath(root).catch(() => root);
  const gzipped = new Map();
  const server = createServer(async (req, res) => {
    const headers = {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    };
    if (!isolated) {
      delete headers['Cross-Origin-Opener-Policy'];
      delete headers['Cross-Origin-Embedder-Policy'];
    }
    if (process.env.GRAMZEL_SERVE_LOG) res.on('finish', () => console.error(req.method, req.url, res.statusCode, req.headers['if-none-match'] || ''));
    let path = requestPath(req.url);
    if (path === null || path.includes('\0')) { res.writeHead(400, headers); res.end('bad request'); return; }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) { res.writeHead(403, headers); res.end(); return; }
    try {
      // A symlink inside the folder that leads out of it is not followed.
      const real = await realpath(file), top = await realRoot;
      if (!real.startsWith(top + sep)) { res.writeHead(403, headers); res.end(); return; }
      const st = await stat(real);
      if (!st.isFile()) throw new Error('not a file');
      const ext = extname(file);
      headers['Content-Type'] = types[ext] || 'application/octet-stream';
      if (compressible.has(ext)) headers.Vary = 'Accept-Encoding';
      const ready = await precompressed(real, st, req.headers['accept-encoding'] || '');
      if (ready) {
        headers['Content-Encoding'] = ready.encoding;
        headers.ETag = `"${st.size}-${Math.floor(st.mtimeMs)}-${ready.encoding}"`;
        if (req.headers['if-none-match'] === headers.ETag) { res.writeHead(304, headers); res.end(); return; }
        const body = await readFile(ready.path);
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers);
        if (req.method !== 'HEAD') server.sentBytes += body.length;
        res.end(req.method === 'HEAD' ? undefined : body);
        return;
      }
      headers.ETag = `"${st.size}-${Math.floor(st.mtimeMs)}"`;
      if (req.headers['if-none-match'] === headers.ETag) { res.writeHead(304, headers); res.end(); return; }
      let body = await readFile(real);
      if (compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        const key = file + ':' + body.length;
        if (!gzipped.has(key)) gzipped.set(key, gzipSync(body, { level: 9 }));
        body = gzipped.get(key);
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      if (req.method !== 'HEAD') server.sentBytes += body.length;
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, headers);
      res.end('not found');
    }
  });
  server.sentBytes = 0;
  return new Promise(done => server.listen(port, '127.0.0.1', () => done(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 8642));
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
