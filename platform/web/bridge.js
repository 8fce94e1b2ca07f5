// The page's side of the module (joined in front of the module's own script).
//
// Pictures: the browser decodes every SVG file of the art folder once, at
// start-up; the module's rasteriser then draws a decoded picture at any pixel
// size (platform/render/svg_raster_web.cpp). Decoding is asynchronous, so the module
// draws nothing until Module.skSvg.pending is 0.
//
// Lifecycle: a hidden tab is the app going to the background, a shown one its
// return, told to the module at once (a hidden tab gets no animation frames).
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
};

// Sound: SDL closes its output by disconnecting its script processor, but an
// audio event already queued would still call into the closed (freed)
// device. A disconnected processor therefore loses its handler first.
if (typeof ScriptProcessorNode !== "undefined") {
  var skDisconnect = ScriptProcessorNode.prototype.disconnect || AudioNode.prototype.disconnect;
  ScriptProcessorNode.prototype.disconnect = function () {
    this.onaudioprocess = null;
    return skDisconnect.apply(this, arguments);
  };
}
// A resume still pending when SDL closes its audio context is refused by the
// browser; nothing waits for it, so that refusal is expected, not an error.
if (typeof AudioContext !== "undefined") {
  var skResume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function () {
    var pending = skResume.apply(this, arguments);
    pending.catch(function () {});
    return pending;
  };
}
