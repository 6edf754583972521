// Keeps the page working offline: the app's files are cached on install, and a request is answered
// from the cache first, then from the network (whose answer refreshes the cache).
const CACHE = 'gramzel-v1';
const FILES = ['./', 'index.html', 'manifest.webmanifest', 'gramzel.js', 'gramzel.wasm', 'gramzel.data',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', e => {
  e.waitUntil(caches.open(CACHE).then(c => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', e => {
  e.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', e => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then(c => c.match(e.request, { ignoreSearch: true }).then(hit => {
    const fresh = fetch(e.request).then(r => { if (r.ok) c.put(e.request, r.clone()); return r; })
      .catch(err => hit || Promise.reject(err));
    return hit || fresh;
  })));
});
