// The page's side of the module (joined in front of the module's own script).
//
// Pictures: the browser decodes every SVG file of the art folder once, at
// start-up; the module's rasteriser then draws a decoded picture at any pixel
// size (platform/svg_raster_web.cpp). Decoding is asynchronous, so the module
// draws nothing until Module.skSvg.pending is 0.
//
// Lifecycle: a hidden tab is the app going to the background, a shown one its
// return, told to the module at once (a hidden tab gets no animation frames).
Module.skSvg = { byPath: {}, byId: [null], total: 0, pending: 0, failed: [] };

Module.skSvgDecodeAll = function (dir) {
  var S = Module.skSvg;
  var files = [];
  (function walk(d) {
    FS.readdir(d).forEach(function (name) {
      if (name === "." || name === "..") return;
      var p = d + "/" + name;
      if (FS.isDir(FS.stat(p).mode)) walk(p);
      else if (/\.svg$/.test(name)) files.push(p);
    });
  })(dir);
  var parser = new DOMParser(), writer = new XMLSerializer();
  S.started = performance.now();
  S.total += files.length;
  S.pending += files.length;
  files.forEach(function (path) {
    var doc = { id: S.byId.length, path: path, width: 100, height: 100, image: null };
    S.byId.push(doc);
    S.byPath[path] = doc;
    var finish = function (ok) {
      if (!ok) { doc.image = null; S.failed.push(path); }
      S.pending -= 1;
      if (S.pending === 0) S.finished = performance.now();
    };
    try {
      var xml = parser.parseFromString(FS.readFile(path, { encoding: "utf8" }), "image/svg+xml");
      var root = xml.documentElement;
      if (root.nodeName !== "svg") throw new Error("not SVG");
      // The intrinsic size: width and height in pixels, else the view box.
      var w = parseFloat(root.getAttribute("width")), h = parseFloat(root.getAttribute("height"));
      var box = (root.getAttribute("viewBox") || "").trim().split(/[\s,]+/).map(parseFloat);
      if (!(w > 0 && h > 0) && box.length === 4 && box[2] > 0 && box[3] > 0) { w = box[2]; h = box[3]; }
      if (!(w > 0 && h > 0)) { w = 100; h = 100; }
      doc.width = w;
      doc.height = h;
      // Drawn stretched into whatever rectangle the rasteriser asks for.
      root.setAttribute("width", String(w));
      root.setAttribute("height", String(h));
      root.setAttribute("preserveAspectRatio", "none");
      var url = URL.createObjectURL(new Blob([writer.serializeToString(xml)], { type: "image/svg+xml" }));
      var img = new Image();
      doc.image = img;
      img.src = url;
      img.decode().then(function () { URL.revokeObjectURL(url); finish(true); },
                        function () { URL.revokeObjectURL(url); finish(false); });
    } catch (e) {
      finish(false);
    }
  });
};

Module.skWatchLifecycle = function () {
  document.addEventListener("visibilitychange", function () {
    Module._sk_page_visible(document.visibilityState === "visible" ? 1 : 0);
  });
  // Closing or leaving the page: write what is not written yet.
  window.addEventListener("pagehide", function () { Module._sk_page_visible(0); });
};
