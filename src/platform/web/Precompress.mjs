// Writes FILE.br and FILE.gz beside each of the page's files that compress (the program, its loader,
// the packages, the page), at the strongest settings, so a server hands them out as they are
// (Content-Encoding br or gzip, whichever the browser accepts) instead of compressing on every
// request. A file that does not get at least a twentieth smaller gets none. With names after DIR,
// only those files (the rest keep their copies).
//   node Precompress.mjs DIR [NAME...]
import { readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.css']);
const dir = process.argv[2];
const only = process.argv.slice(3);
const jobs = [];
for (const name of readdirSync(dir)) {
  const file = join(dir, name);
  if (!statSync(file).isFile()) continue;
  const original = name.replace(/\.(br|gz)$/, '');
  if (only.length && !only.includes(original)) continue;
  if (original !== name) {
    rmSync(file);
    continue;
  }
  if (!compressible.has(extname(name))) continue;
  const body = readFileSync(file);
  const brotli = promisify(brotliCompress)(body, { params: {
    [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24,
    [constants.BROTLI_PARAM_SIZE_HINT]: body.length } });
  const gzipped = promisify(gzip)(body, { level: 9 });
  jobs.push(Promise.all([brotli, gzipped]).then(([br, gz]) => {
    if (br.length * 20 < body.length * 19) writeFileSync(file + '.br', br);
    if (gz.length * 20 < body.length * 19) writeFileSync(file + '.gz', gz);
    console.log(`${name}: ${body.length} bytes, ${br.length} brotli, ${gz.length} gzip`);
  }));
}
await Promise.all(jobs);
