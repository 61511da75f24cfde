// Keeps the calculator's files so that it starts without a network: the
// files the calculator needs are cached at install, the guide and its
// pictures as they are first fetched, and all are answered from the cache
// first. BUILD changes with each build, which replaces the cache.
const BUILD = "@BUILD@";
const FILES = @FILES@;

// On the first install the page has just fetched these very files: they
// are taken from the browser's HTTP cache rather than downloaded twice. A
// later build's are fetched anew (a stale copy must not mix builds).
self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => {
        const mode = names.some((n) => n.startsWith("quillix-")) ? "no-cache" : "force-cache";
        return caches
          .open(BUILD)
          .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: mode }))));
      })
      .then(() => self.skipWaiting())
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n !== BUILD).map((n) => caches.delete(n))))
      .then(() => self.clients.claim())
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const sameOrigin = new URL(event.request.url).origin === self.location.origin;
  event.respondWith(
    caches.match(event.request, { ignoreSearch: true }).then(
      (hit) =>
        hit ||
        fetch(event.request).then((response) => {
          if (sameOrigin && response.ok) {
            const copy = response.clone();
            caches.open(BUILD).then((cache) => cache.put(event.request, copy));
          }
          return response;
        })
    )
  );
});
