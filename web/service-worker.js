// The page offline: every file of the site in one cache, filled when the
// page installs the worker, and answered from there first. A new build has
// a cache of its own name (build_site.js puts it in); the old ones go when
// it takes over.
'use strict';
var CACHE = '{{CACHE}}';
var FILES = {{FILES}};

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name !== CACHE; })
      .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  // The address's query and fragment never choose a file: the page reads
  // its batch from the fragment itself.
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (found) {
      return found || fetch(event.request);
    });
  }));
});
