// The offline copy. Every response is answered from the cache of this build's version, so
// the page starts without a network once it has been seen. Nothing is fetched twice on a
// first visit: the page puts the program and the letters it fetched into this cache itself
// (lettrino.js), and registers this worker only when they are all there; the page's own
// files come from the browser's HTTP cache, where the page's load left them. What is still
// missing later (another letter set) is fetched once and kept. The build writes the version
// and the lists of files; a new build's version replaces the old copy only once it is whole.
'use strict';
const version = '@VERSION@';
const cacheName = 'lettrino-' + version;
const pageFiles = @FILES@;
// The build's other files: the program, the letter sets' packs, the parents' corner's files.
const otherFiles = @OTHER_FILES@;

// A file's name without the digest of its contents that the build puts in it (the program,
// the packs): what the file is, in any version.
const kind = (path) => path.replace(/\.[0-9a-f]{12}\./, '.');

// This version's files of every kind an older copy holds: the program and the chosen sets'
// packs, the corner's once it was used. The device keeps working offline with what it had.
async function heldBefore(older) {
  const scope = self.registration.scope;
  const ours = new Map(otherFiles.map((path) => [kind(path), path]));
  const wanted = new Set();
  for (const name of older) {
    for (const request of await (await caches.open(name)).keys()) {
      if (!request.url.startsWith(scope)) continue;
      const path = ours.get(kind(new URL(request.url).pathname.slice(new URL(scope).pathname.length)));
      if (path) wanted.add(path);
    }
  }
  return [...wanted];
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A first install takes the page's files from the HTTP cache even when stale; an update
    // asks the server again, since the HTTP cache may still hold the old build's files.
    // An update fails as a whole when any file of it does not come: the older version then
    // stays in charge with its copy, and the next visit tries again (what came is kept).
    const older = (await caches.keys()).filter((name) => name.startsWith('lettrino-') && name !== cacheName);
    const files = pageFiles.concat(await heldBefore(older));
    const cache = await caches.open(cacheName);
    await Promise.all(files.map(async (url) => {
      if (await cache.match(url, { ignoreSearch: true })) return;
      await cache.add(new Request(url, { cache: older.length ? 'no-cache' : 'force-cache' }));
    }));
    await self.skipWaiting();
  })());
});

// Only a whole version is activated, so the older copies can go.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((name) => name.startsWith('lettrino-') && name !== cacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const cached = await cache.match(request, { ignoreSearch: true });
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(request, response.clone());
    return response;
  })());
});
