// The page's side of the module (joined in front of the module's own script).
//
// Pictures: the browser decodes every SVG file of the art folder once, at
// start-up; the module's rasteriser then draws a decoded picture at any pixel
// size (platform/render/svg_raster_web.cpp). Decoding is asynchronous, so the module
// draws nothing until Module.skSvg.pending is 0.
//
// Lifecycle: a hidden tab is the app going to the background, a shown one its
// return, told to the module at once (a hidden tab gets no animation frames).
//
// The writer: of the game's pages open in one browser (tabs, windows, copies
// under other paths of the origin), one saves the progress
// (platform/store/store_web.cpp); the game starts once its page knows whether
// it is that one.
Module.skSvg = { byPath: {}, byId: [null], total: 0, pending: 0, failed: [] };

Module.skSvgDecodeAll = function (dir) {
  var S = Module.skSvg;
  if (S.dirs && S.dirs.indexOf(dir) >= 0) return;  // started already
  (S.dirs = S.dirs || []).push(dir);
  var files = [];
  (function walk(d) {
    FS.readdir(d).forEach(function (name) {
      if (name === "." || name === "..") return;
      var p = d + "/" + name;
      if (FS.isDir(FS.stat(p).mode)) walk(p);
      else if (/\.svg$/.test(name)) files.push(p);
    });
  })(dir);
  S.started = S.started || performance.now();
  S.total += files.length;
  S.pending += files.length;
  var number = function (tag, name) {
    var m = new RegExp("\\s" + name + "\\s*=\\s*[\"']([^\"']*)[\"']").exec(tag);
    return m ? m[1] : null;
  };
  // Making a picture from its text is the browser's work on this thread
  // (about 2 ms a file, more on a phone; 0.5 to 1 s for all of them), so it is
  // done in slices of 30 ms, each a task of its own: no task runs long (50 ms)
  // while the pictures are made, and slices this long leave few frames of the
  // splash in between, which would make the wait longer. The browser makes a
  // picture from a data address in a microtask queued when its source is set,
  // so each file's cost is counted (a microtask later) before the next starts.
  var next = 0;
  var slice = function () {
    var end = performance.now() + 30;
    var step = function () {
      decode(files[next++]);
      Promise.resolve().then(function () {
        if (next >= files.length) return;
        if (performance.now() < end) step();
        else Module.skLater(slice);
      });
    };
    step();
  };
  var decode = function (path) {
    var doc = { id: S.byId.length, path: path, width: 100, height: 100, image: null };
    S.byId.push(doc);
    S.byPath[path] = doc;
    var finish = function (ok) {
      if (!ok) { doc.image = null; S.failed.push(path); }
      S.pending -= 1;
      if (S.pending === 0) S.finished = performance.now();
    };
    try {
      var text = FS.readFile(path, { encoding: "utf8" });
      var open = /<svg\b[^>]*>/.exec(text);
      if (!open) throw new Error("not SVG");
      var tag = open[0];
      // The intrinsic size: width and height in pixels, else the view box.
      var w = parseFloat(number(tag, "width")), h = parseFloat(number(tag, "height"));
      var box = (number(tag, "viewBox") || "").trim().split(/[\s,]+/).map(parseFloat);
      if (!(w > 0 && h > 0) && box.length === 4 && box[2] > 0 && box[3] > 0) { w = box[2]; h = box[3]; }
      if (!(w > 0 && h > 0)) { w = 100; h = 100; }
      doc.width = w;
      doc.height = h;
      // Drawn stretched into whatever rectangle the rasteriser asks for.
      var bare = tag.replace(/\s(width|height|preserveAspectRatio)\s*=\s*("[^"]*"|'[^']*')/g, "");
      var fixed = bare.replace(/^<svg\b/, '<svg width="' + w + '" height="' + h + '" preserveAspectRatio="none"');
      // A data address, not a blob: it needs no round trip to the browser's blob store.
      var url = "data:image/svg+xml;charset=utf-8," +
                encodeURIComponent(text.slice(0, open.index) + fixed + text.slice(open.index + tag.length));
      var img = new Image();
      doc.image = img;
      img.onload = function () { finish(true); };
      img.onerror = function () { finish(false); };
      img.src = url;
    } catch (e) {
      finish(false);
    }
  };
  if (files.length) slice();
};

// Runs `f` in a task of its own, soon (a message is not held back as nested
// timeouts are).
Module.skLater = (function () {
  var channel = null, queue = [];
  return function (f) {
    if (typeof MessageChannel === "undefined") return setTimeout(f, 0);
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = function () { queue.shift()(); };
    }
    queue.push(f);
    channel.port2.postMessage(0);
  };
})();

// The art is in the file system once the data has arrived and the module is
// compiled (the data's files are made just before the module starts), and
// decoding starts then, before the game's own start-up. The data's files are
// all made in one task, so a check from a fresh task never sees some of them only.
Module.monitorRunDependencies = function () {
  var S = Module.skSvg;
  if (S.started || S.checking || !FS.analyzePath("/assets/art").exists) return;
  S.checking = true;
  setTimeout(function () {
    S.checking = false;
    if (!S.started && FS.readdir("/assets/art").length > 2) Module.skSvgDecodeAll("/assets/art");
  }, 0);
};

Module.skWatchLifecycle = function () {
  document.addEventListener("visibilitychange", function () {
    Module._sk_page_visible(document.visibilityState === "visible" ? 1 : 0);
  });
  // Closing or leaving the page: write what is not written yet.
  window.addEventListener("pagehide", function () { Module._sk_page_visible(0); });
  // About to be left, which may yet not happen (the leaving cancelled, the
  // page kept to come back to): written out too, and the game goes on.
  window.addEventListener("beforeunload", function () { Module._sk_page_leaving(); });
};

// One writer per origin. The Web Locks API's lock "stolen-kisses", asked for
// without queueing for it and held for the page's life: the browser lets it go when
// the page goes, however it goes, and the page opened next takes it at its
// start. Where a browser has no Web Locks, a lock record in the local
// storage, "stolen-kisses/writer" ({tab, at}): its writer refreshes `at` every
// 2 s and takes it away when its page is left; a record not refreshed for 8 s
// (4 beats: a page that crashed, or a hidden one whose timers the browser
// holds back) is free. A writer that finds its record taken by another page
// stops saving (Module.skWriter.lost). Two pages that start together both
// write a record: the one whose record is there 100 ms later writes.
// Module.skWriter: writes (this page saves), how ("locks", "heartbeat", or
// "none": no storage to guard), lost (another page took over).
Module.skWriter = { writes: true, how: "", lost: false };
(function () {
  var W = Module.skWriter;
  var name = "stolen-kisses", recordKey = "stolen-kisses/writer";
  var beatMs = 2000, staleMs = 8000;
  var heartbeat = function (done) {
    var me = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
    var read = function () {
      try {
        var r = JSON.parse(localStorage.getItem(recordKey));
        return r && typeof r === "object" ? r : null;
      } catch (e) {
        return null;
      }
    };
    var put = function () { localStorage.setItem(recordKey, JSON.stringify({ tab: me, at: Date.now() })); };
    try {
      var held = read(), age = held ? Date.now() - Number(held.at) : NaN;
      if (held && held.tab !== me && age > -staleMs && age < staleMs) return done(false, "heartbeat");
      put();
    } catch (e) {
      return done(true, "none");  // no storage: the store says so itself
    }
    setTimeout(function () {
      var r = read();
      if (!r || r.tab !== me) return done(false, "heartbeat");
      var beat = setInterval(function () {
        var now = read();
        if (now && now.tab !== me) {
          W.lost = true;
          clearInterval(beat);
          return;
        }
        try { put(); } catch (e) {}
      }, beatMs);
      done(true, "heartbeat");
      // (After the game's own pagehide, which saves: the game starts in done().)
      window.addEventListener("pagehide", function () {
        var now = read();
        if (now && now.tab === me) try { localStorage.removeItem(recordKey); } catch (e) {}
      });
    }, 100);
  };
  var take = function (done) {
    var locks = navigator.locks;
    if (!locks || typeof locks.request !== "function") return heartbeat(done);
    // A browser that never answers (it should at once) gets the record instead.
    var answered = false;
    var first = function () {
      var was = answered;
      answered = true;
      clearTimeout(timer);
      return !was;
    };
    var fallback = function () { if (first()) heartbeat(done); };
    var timer = setTimeout(fallback, 5000);
    // Asked twice, 400 ms apart: a page reloaded (or left for the next) may
    // be a moment ahead of the browser letting its old document's lock go.
    var ask = function (last) {
      locks.request(name, { ifAvailable: true }, function (lock) {
        if (answered) return;  // (the record was taken instead: this lock goes at once)
        if (!lock && !last) return void setTimeout(function () { ask(true); }, 400);
        first();
        // The game starts in a task of its own, so that its errors reach the page.
        setTimeout(function () { done(!!lock, "locks"); }, 0);
        if (lock) return new Promise(function () {});  // held until the page goes
      }).catch(fallback);
    };
    try {
      ask(false);
    } catch (e) {  // (an origin that may not lock)
      fallback();
    }
  };
  Module.preRun = [].concat(Module.preRun || [], [function () {
    addRunDependency("sk-writer");
    take(function (writes, how) {
      W.writes = writes;
      W.how = how;
      removeRunDependency("sk-writer");
    });
  }]);
})();
