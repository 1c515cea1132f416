// The page's service worker: Pinfall offline, and one version at a time.
//
// Installing, it copies this version's files (the page, its versioned script, wasm and data, the
// manifest and the icons) into a cache of its own; the browser has most of them already from the
// visit that registered it, so little moves again. It then serves the page and those files from
// that cache, first, so a second start needs no network at all. A new version on the server
// installs beside the running one and takes over at the next start (once no page of the old one
// is open), when the old cache goes: a page only ever sees the files of its own version, and the
// page itself checks each file's hash as well.
'use strict';
const BUILD = /*PINFALL_BUILD*/{"version": "dev", "files": {}};
const CACHE = 'pinfall-' + BUILD.version;
const PAGE = './';
const SMALL = ['manifest.webmanifest', 'icons/favicon-32.png', 'icons/icon-192.png', 'icons/icon-512.png',
               'icons/icon-maskable-512.png', 'icons/apple-touch-icon.png'];
const FILES = Object.keys(BUILD.files).map((k) => BUILD.files[k].url);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page must be this version's: a server that moved on since would pair it with files it
    // does not name.
    const page = await fetch(PAGE, { cache: 'no-cache' });
    if (!page.ok) throw new Error('the page: ' + page.status);
    const text = await page.clone().text();
    if (text.indexOf('"version": "' + BUILD.version + '"') < 0) throw new Error('the page is of another version');
    await cache.put(PAGE, page);
    await cache.addAll(FILES.concat(SMALL));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('pinfall-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const inScope = url.pathname.startsWith(scope.pathname);
  if (!inScope) return;
  const rel = url.pathname.slice(scope.pathname.length) + url.search;
  if (req.mode === 'navigate' || rel === '' || rel === 'index.html') {
    // The page of this version, from the cache first; the network when there is none yet.
    event.respondWith((async () => {
      const cache = await caches.open(CACHE);
      return (await cache.match(PAGE)) || fetch(req);
    })());
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(req);
    return hit || fetch(req);
  })());
});
