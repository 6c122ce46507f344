// Plays offline after the first load: every file of the game is cached when the worker
// installs, and each request goes to the network first (a new build shows at once) and
// falls back to the cache when there is no network.
"use strict";
const kCache = "strikepoint";
const kFiles = ["./", "index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png",
                "strikepoint.js", "strikepoint.wasm", "strikepoint.data"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((c) => c.addAll(kFiles)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((c) => c.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((hit) => hit || Response.error())));
});
