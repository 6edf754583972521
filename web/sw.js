// Keeps the page working offline: the app's files are cached when it is installed and answered from
// that cache from then on. The picture and font packages keep themselves in IndexedDB (the program's
// loader does that), so it is not fetched twice. The build writes its own id into CACHE: a new
// build is a new service worker, which caches the new files and drops the old ones.
const CACHE = 'gramzel-@GRAMZEL_BUILD_ID@';
// The page runs one of two programs (the threaded one when it is cross-origin isolated) and names
// it in this worker's address: that one is cached with the rest, the other only if it is ever run.
const PROGRAMS = {
  'gramzel': ['gramzel.js', 'gramzel.wasm'],
  'gramzel-mt': ['gramzel-mt.js', 'gramzel-mt.wasm', 'gramzel-mt.worker.js'],
};
const PROGRAM = PROGRAMS[new URL(self.location).searchParams.get('program')] || PROGRAMS['gramzel'];
const FILES = ['./', 'index.html', 'manifest.webmanifest', 'gramzel-menu.js', 'gramzel-later.js',
  'gramzel-fonts.js', 'icon-192.png', 'icon-512.png', ...PROGRAM];
// The cut-out's worker program is not part of the first visit: it is fetched when a cut-out or a
// face search first needs it and kept from then on; so is a program the page has not run before.
const ON_USE = ['gramzel-cutout.js', 'gramzel-cutout.wasm', 'gramzel-cutout.data',
  ...Object.values(PROGRAMS).flat().filter(f => !PROGRAM.includes(f))];

self.addEventListener('install', e => {
  e.waitUntil(caches.open(CACHE).then(c => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', e => {
  e.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('gramzel-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Only the app's own files are answered here; the packages go to the network as they would without
// a service worker (their loader keeps them in IndexedDB and asks only for what it does not have).
const OWN = new Set(FILES.map(f => new URL(f, self.location).pathname));
const KEPT_ON_USE = new Set(ON_USE.map(f => new URL(f, self.location).pathname));

self.addEventListener('fetch', e => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== self.location.origin) return;
  const path = new URL(e.request.url).pathname;
  if (KEPT_ON_USE.has(path)) {
    e.respondWith(caches.open(CACHE).then(c => c.match(e.request, { ignoreSearch: true }).then(hit => hit ||
      fetch(e.request).then(answer => {
        if (answer.ok) c.put(e.request, answer.clone());
        return answer;
      }))));
    return;
  }
  if (!OWN.has(path)) return;
  e.respondWith(caches.open(CACHE)
    .then(c => c.match(e.request, { ignoreSearch: true }))
    .then(hit => hit || fetch(e.request)));
});
