// The offline copy. Every response is answered from the cache of this build's version, so
// the page starts without a network once it has been seen. Nothing is fetched twice on a
// first visit: the page puts the program and the letters it fetched into this cache itself
// (lettrino.js), and registers this worker only when they are all there; the page's own
// files come from the browser's HTTP cache, where the page's load left them. What is still
// missing later (another letter set) is fetched once and kept. The build writes the version
// and the page's file list; a new build's version replaces the old copy.
'use strict';
const version = '@VERSION@';
const cacheName = 'lettrino-' + version;
const pageFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A first install takes the page's files from the HTTP cache even when stale; an update
    // asks the server again, since the HTTP cache may still hold the old build's files.
    const older = (await caches.keys()).some((name) => name.startsWith('lettrino-') && name !== cacheName);
    const cache = await caches.open(cacheName);
    await Promise.all(pageFiles.map(async (url) => {
      if (await cache.match(url, { ignoreSearch: true })) return;
      await cache.add(new Request(url, { cache: older ? 'no-cache' : 'force-cache' }));
    }));
    await self.skipWaiting();
  })());
});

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
