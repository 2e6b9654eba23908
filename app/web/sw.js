// The service worker: keeps this version's files so the game starts with no network after the
// first visit. tools/web/release.py fills in the list of versioned files (their names carry
// their content's hash, so a cached one is never stale).
//
//   the page (index.html, "./")   network first, the kept copy when offline
//   the versioned files            the kept copy first; fetched and kept when missing
// Installing takes the files from the browser's HTTP cache where the first visit already put
// them (the page registers the worker once the game runs), so nothing is downloaded twice.
'use strict';
const RELEASE = /*RELEASE*/null;
const CACHE = 'timberyard-' + RELEASE.version;
const PAGE = './';
const VERSIONED = Object.values(RELEASE.files).map((f) => './' + f.name);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll([PAGE, './manifest.webmanifest', ...VERSIONED]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // Older versions' files go; their pages are gone with them.
    for (const key of await caches.keys()) if (key.startsWith('timberyard-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const cacheKey = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html') ? PAGE : url.pathname;
  if (cacheKey === PAGE || url.pathname.endsWith('/manifest.webmanifest')) {
    event.respondWith((async () => {
      const cache = await caches.open(CACHE);
      try {
        const fresh = await fetch(request);
        if (fresh.ok) cache.put(cacheKey === PAGE ? PAGE : request, fresh.clone());
        return fresh;
      } catch (e) {
        const kept = await cache.match(cacheKey === PAGE ? PAGE : request, { ignoreSearch: true });
        if (kept) return kept;
        throw e;
      }
    })());
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    const fresh = await fetch(request);
    if (fresh.ok && VERSIONED.some((v) => url.pathname.endsWith(v.slice(1)))) cache.put(request, fresh.clone());
    return fresh;
  })());
});
