// The cut-out worker's side of the messages: the page posts { id, face, width, height, rect,
// workingSize, iterations, findFace, pixels } (RGBA, rows from the bottom) and hears back
// { id, mask } (one byte a pixel), { id, rect } for a face search (null: none), or { id, error }.
// Requests that come before the program is up wait for it.
var gzWaiting = [];
var gzUp = false;

function gzAnswer(m) {
  var bytes = new Uint8Array(m.pixels);
  var at = _malloc(bytes.length);
  if (!at) { postMessage({ id: m.id, error: 'out of memory' }); return; }
  HEAPU8.set(bytes, at);
  bytes = null;
  if (m.face) {
    var out = _malloc(16);
    var found = _gzc_find_face(at, m.width, m.height, out);
    var rect = found ? Array.prototype.slice.call(HEAP32.subarray(out >> 2, (out >> 2) + 4)) : null;
    _free(out);
    _free(at);
    postMessage({ id: m.id, rect: rect });
    return;
  }
  var r = m.rect || [0, 0, 0, 0];
  var mask = _gzc_cutout(at, m.width, m.height, m.rect ? 1 : 0, r[0], r[1], r[2], r[3], m.workingSize | 0,
                        m.iterations | 0, m.findFace ? 1 : 0);
  _free(at);
  if (!mask) { postMessage({ id: m.id, error: UTF8ToString(_gzc_error()) }); return; }
  var copy = HEAPU8.slice(mask, mask + m.width * m.height);
  _free(mask);
  postMessage({ id: m.id, mask: copy.buffer }, [copy.buffer]);
}

function gzServe(m) {
  // A program that aborted (out of memory, say) cannot answer again: the page starts another.
  try { gzAnswer(m); } catch (e) { postMessage({ id: m.id, error: 'the cut-out failed: ' + (e && e.message || e), dead: true }); }
}

Module.onRuntimeInitialized = function () {
  gzUp = true;
  gzWaiting.splice(0).forEach(gzServe);
};

self.onmessage = function (e) {
  if (gzUp) gzServe(e.data); else gzWaiting.push(e.data);
};
