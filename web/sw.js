// SPDX-License-Identifier: MIT
// The site's offline copy. The build writes the list of the site's files
// and a version made from their contents: a new build is a new cache,
// filled whole when the browser sees the new worker, the old one removed.
// While the network answers, every load takes the server's files (and
// keeps them), so a rebuilt site is played from its next load; without
// it, the copy is played.
'use strict';

var VERSION = '@SITE_VERSION@';
var FILES = [@SITE_FILES@];
var CACHE = 'vorblix-site-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) {
      return new Request(file, {cache: 'reload'});
    }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('vorblix-site-') === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The site's own files by their place in the scope ('./' is the page).
function siteFile(request) {
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return null;
  var scope = new URL(self.registration.scope);
  if (url.pathname.indexOf(scope.pathname) !== 0) return null;
  var name = './' + url.pathname.substring(scope.pathname.length);
  return FILES.indexOf(name) >= 0 ? name : null;
}

self.addEventListener('fetch', function (event) {
  var name = siteFile(event.request);
  if (!name) return;  // a recording beside the page, another site: the network's
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return fetch(event.request, {cache: 'no-cache'}).then(function (response) {
      if (response.ok) cache.put(name, response.clone());
      return response;
    }, function () {
      return cache.match(name).then(function (kept) {
        return kept || Response.error();
      });
    });
  }));
});
