// The game's service worker: this build's files, kept for the loads to come (offline ones included).
// tools/web/finish_page.py writes the build's version and its file list in place of the two marks
// below, so each build is a new worker with a cache of its own ("hoglet-<version>").
//
// The worker answers only for the build's files (the page, its script, module, assets, sheet,
// manifest, icons and pages), from its cache; everything else (the game's server: saves, notices,
// pictures) goes to the network as if there were no worker. A new build's worker fetches its files
// while the page of the old one plays, then waits: the page, once all of its own build has loaded,
// lets it take over, so a load never mixes two builds, and the next load is the new build.
'use strict';
var VERSION = '@HOGLET_VERSION@';
var FILES = @HOGLET_FILES@;
var CACHE = 'hoglet-' + VERSION;
// The addresses that open the game's page: the page itself, the restore link's, the bare address.
var PAGE = 'hoglet.html';
var PAGE_ALIASES = ['', 'hoglet.html', 'play'];

function relative(url) {
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  return decodeURIComponent(url.pathname.slice(scope.pathname.length));
}

self.addEventListener('install', function (event) {
  // "no-cache": each file as the server has it now (a 304 costs nothing), not an older copy of the
  // browser's own cache.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (name) { return new Request(name, {cache: 'no-cache'}); }));
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'hoglet:take-over') self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  // The older builds' caches go: no page of theirs is left that could ask for their files.
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('hoglet-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var name = relative(url);
  if (name === null) return;
  if (request.mode === 'navigate' && PAGE_ALIASES.indexOf(name) >= 0) name = PAGE;
  else if (FILES.indexOf(name) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (kept) {
      // Not (yet) kept, e.g. while this worker installs: the network, as without a worker.
      return kept || fetch(request);
    });
  }));
});
