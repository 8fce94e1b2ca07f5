// Keeps the game playable with no network after the first visit. Every file
// of the page is cached when this worker installs; requests are answered from
// that cache first and from the network otherwise. Each build has its own
// cache (the build stamp below is filled in when the page is assembled), and
// the caches of older builds are removed once a new one is active.
"use strict";
var BUILD = "@BUILD@";
var CACHE = "stolen-kisses-" + BUILD;
var FILES = [
  "./", "index.html", "stolen-kisses.js", "stolen-kisses.wasm", "stolen-kisses.data",
  "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png", "turn-phone.svg"
];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "reload" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf("stolen-kisses-") === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  var url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // The address without its query (?seed=...) finds the cached page.
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
