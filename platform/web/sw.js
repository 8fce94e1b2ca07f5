// Keeps the game playable with no network after the first visit.
//
// Caches: one per build and per page address (the worker's scope), named
// "stolen-kisses <scope> <build>", so two copies of the game hosted under two
// paths of one origin never touch each other's offline copy. The build stamp
// and the list of the site's files are filled in when the page is assembled
// (./web.sh): every file of the site is in the stamp.
//
// Install: every file of the site, asked for with `cache: "no-cache"`: the
// browser revalidates what it already holds (the page's own downloads, so a
// first visit, which registers this worker once it has loaded, costs one 304
// a file rather than a second download) and never takes a stale copy.
//
// One build a page: a page is served, to its last request, from the build
// that served its document (the page's client id is noted with that build),
// however many builds activate meanwhile. A new build is therefore safe to
// take over at once (skipWaiting, clients.claim): pages opened from then on
// get it, open ones finish on theirs, and a build's cache is removed once no
// open page uses it.
"use strict";
var BUILD = "@BUILD@";
// The page itself is cached once, under the scope's own address ("./").
var FILES = @FILES@.map(function (f) { return f === "index.html" ? "./" : f; });
var SCOPE = self.registration.scope;
var PREFIX = "stolen-kisses " + SCOPE + " ";
var CACHE = PREFIX + BUILD;
// Which build each open page started with: entries <scope>sk-page/<client id>
// holding {build, at} (at: when it was noted, ms since the epoch).
var PAGES = "stolen-kisses-pages " + SCOPE;
var PAGE_KEY = SCOPE + "sk-page/";
var pageBuilds = {};  // the same, for the pages this worker has seen (client id -> build)

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "no-cache" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(noteOpenPages().then(function () { return self.clients.claim(); }).then(function () {
    return tidy();
  }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  if (new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    // A new page: this build serves it, to the end.
    var id = event.resultingClientId;
    event.respondWith(answer(BUILD, request));
    event.waitUntil((id ? notePage(id, BUILD) : Promise.resolve()).then(function () { return tidy(id); }));
    return;
  }
  event.respondWith(buildOf(event.clientId).then(function (build) { return answer(build, request); }));
});

// The cached file of `build` (the address's query ignored: ?seed=... finds the
// page, and so does index.html), else the network.
function answer(build, request) {
  return caches.has(PREFIX + build).then(function (has) {
    return has ? caches.open(PREFIX + build).then(function (cache) {
      return cache.match(request, { ignoreSearch: true }).then(function (hit) {
        return hit || (request.url.split("?")[0] === SCOPE + "index.html" ? cache.match(SCOPE) : null);
      });
    }) : null;
  }).then(function (hit) { return hit || fetch(request); });
}

function notePage(id, build) {
  pageBuilds[id] = build;
  return caches.open(PAGES).then(function (pages) {
    return pages.put(PAGE_KEY + encodeURIComponent(id),
                     new Response(JSON.stringify({ build: build, at: Date.now() })));
  });
}

// The build the page `id` started with (this one when it is not known).
function buildOf(id) {
  if (!id) return Promise.resolve(BUILD);
  if (pageBuilds[id]) return Promise.resolve(pageBuilds[id]);
  return caches.open(PAGES).then(function (pages) {
    return pages.match(PAGE_KEY + encodeURIComponent(id));
  }).then(function (hit) { return hit ? hit.json() : null; }).then(function (entry) {
    var build = entry && typeof entry.build === "string" ? entry.build : BUILD;
    pageBuilds[id] = build;
    return build;
  }, function () { return BUILD; });
}

// On the first install of this scope (no other build's cache), the pages
// already open were loaded from the network, as this build: they keep it when
// a later one takes over.
function noteOpenPages() {
  return caches.keys().then(function (names) {
    var others = names.some(function (n) { return n.indexOf(PREFIX) === 0 && n !== CACHE; });
    if (others) return null;
    return self.clients.matchAll({ includeUncontrolled: true, type: "window" }).then(function (open) {
      return Promise.all(open.filter(function (c) { return c.url.indexOf(SCOPE) === 0; })
        .map(function (c) { return notePage(c.id, BUILD); }));
    });
  });
}

// Forgets pages that are closed and removes the caches of this scope that no
// open page uses (and those of this worker's earlier versions). `fresh` is a
// page being opened (not listed as open yet); a page of this build noted less
// than a minute ago is kept for the same reason (another one being opened).
function tidy(fresh) {
  var inUse = {};
  inUse[BUILD] = true;
  return Promise.all([self.clients.matchAll({ includeUncontrolled: true }), caches.open(PAGES)])
    .then(function (r) {
      var open = {};
      r[0].forEach(function (c) { open[c.id] = true; });
      if (fresh) open[fresh] = true;
      var pages = r[1];
      return pages.keys().then(function (keys) {
        return Promise.all(keys.map(function (key) {
          var id = decodeURIComponent(key.url.slice(PAGE_KEY.length));
          return pages.match(key).then(function (hit) { return hit.json(); }).then(function (entry) {
            if (open[id]) inUse[entry.build] = true;
            else if (entry.build !== BUILD || Date.now() - entry.at > 60000) return pages.delete(key);
            return null;
          }, function () { return pages.delete(key); });
        }));
      });
    })
    .then(function () { return caches.keys(); })
    .then(function (names) {
      // A newer build being installed is filling its cache: nothing goes then.
      if (self.registration.installing || self.registration.waiting) return null;
      return Promise.all(names.map(function (name) {
        if (name.indexOf(PREFIX) === 0) {
          if (!inUse[name.slice(PREFIX.length)]) return caches.delete(name);
          return null;
        }
        // Caches of earlier versions of this worker were named per build only:
        // those holding this scope's files were ours.
        if (/^stolen-kisses-[0-9a-f]+$/.test(name)) {
          return caches.open(name).then(function (c) { return c.keys(); }).then(function (keys) {
            if (keys.some(function (k) { return k.url.indexOf(SCOPE) === 0 &&
                                                k.url.slice(SCOPE.length).indexOf("/") < 0; }))
              return caches.delete(name);
            return null;
          });
        }
        return null;
      }));
    });
}

// The page asks which build serves it (to say when a newer one is ready), and
// says when it has loaded (the page it replaced is gone by then).
self.addEventListener("message", function (event) {
  var page = event.source;
  if (!page) return;
  if (event.data === "sk-build") {
    event.waitUntil(buildOf(page.id).then(function (build) {
      page.postMessage({ skBuild: build, skLatest: BUILD });
    }));
  } else if (event.data === "sk-loaded") {
    event.waitUntil(tidy());
  }
});
