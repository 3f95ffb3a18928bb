// The page's service worker, registered when the page is served over
// http(s): it keeps the page's files so that the page opens without a
// network and installs as an app. Each request goes to the network first,
// so that a new version of the page is taken as soon as it is there, and to
// the kept copy when the network cannot be reached.
'use strict';

const CACHE = 'orv2kvar-page';
const FILES = ['index.html', 'style.css', 'orv2kvar.js', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
      }
      return response;
    } catch (error) {
      // A visit to the folder itself is a visit to its index.html.
      const kept = await caches.match(request, { ignoreSearch: true }) ||
                   (request.mode === 'navigate' ? await caches.match('index.html') : undefined);
      if (kept) return kept;
      throw error;
    }
  })());
});
