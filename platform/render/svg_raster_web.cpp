// CPU-side rasters in a page, made by the browser's own SVG renderer.
//
// librsvg does not run in a page, and the browser already has an SVG renderer
// as good: the page decodes every SVG file once (platform/web/bridge.js, before
// the first frame is drawn), and rasterising draws the decoded picture into a
// 2D canvas at the asked pixel size, so a raster is as crisp at a phone's
// device pixel ratio as on the desktop. The canvas's straight-alpha RGBA
// pixels are copied into an ARGB8888 surface, the format every raster has.
// Rounded fills are drawn the same way, with the canvas's ellipse arcs.
#include <emscripten.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/render/svg_raster.h"

namespace platform {

namespace {

// The decoded document for `path`: its id (> 0) and intrinsic size, or 0 when
// the page has not decoded it (missing, or not SVG the browser can read).
EM_JS(int, sk_svg_find, (const char* path, double* w, double* h), {
  var doc = Module.skSvg && Module.skSvg.byPath[UTF8ToString(path)];
  if (!doc || !doc.image) return 0;
  HEAPF64[w >> 3] = doc.width;
  HEAPF64[h >> 3] = doc.height;
  return doc.id;
});

// Draws something w x h into a canvas and copies the pixels as ARGB8888 rows
// (pitch bytes apart) into `pixels`.
EM_JS(int, sk_svg_draw, (int id, int shape, double rx, double ry, int w, int h, void* pixels,
                         int pitch), {
  var S = Module.skSvg;
  var canvas = S.canvas;
  if (!canvas) {
    canvas = S.canvas = document.createElement("canvas");
    S.ctx = canvas.getContext("2d", {willReadFrequently: true});
  }
  if (canvas.width < w) canvas.width = w;
  if (canvas.height < h) canvas.height = h;
  var ctx = S.ctx;
  ctx.clearRect(0, 0, w, h);
  if (shape === 0) {
    var doc = S.byId[id];
    if (!doc) return 0;
    ctx.drawImage(doc.image, 0, 0, w, h);
  } else {
    ctx.fillStyle = "#fff";
    ctx.beginPath();
    if (rx <= 0 || ry <= 0) {
      ctx.rect(0, 0, w, h);
    } else {
      ctx.ellipse(w - rx, ry, rx, ry, 0, -Math.PI / 2, 0);
      ctx.ellipse(w - rx, h - ry, rx, ry, 0, 0, Math.PI / 2);
      ctx.ellipse(rx, h - ry, rx, ry, 0, Math.PI / 2, Math.PI);
      ctx.ellipse(rx, ry, rx, ry, 0, Math.PI, Math.PI * 1.5);
      ctx.closePath();
    }
    ctx.fill();
  }
  var src = new Uint32Array(ctx.getImageData(0, 0, w, h).data.buffer);
  var row = pixels >> 2, step = pitch >> 2, i = 0;
  for (var y = 0; y < h; ++y, row += step) {
    for (var x = 0; x < w; ++x, ++i) {
      // RGBA bytes (0xAABBGGRR as a little-endian word) to 0xAARRGGBB.
      var p = src[i];
      HEAPU32[row + x] = (p & 0xFF00FF00) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
    }
  }
  return 1;
});

SurfacePtr newSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(std::string("cannot create a surface: ") + SDL_GetError());
  return SurfacePtr(s);
}

SurfacePtr draw(int id, int shape, double rx, double ry, int w, int h) {
  SurfacePtr out = newSurface(w, h);
  if (!sk_svg_draw(id, shape, rx, ry, out->w, out->h, out->pixels, out->pitch))
    throw std::runtime_error("the page has no picture " + std::to_string(id));
  return out;
}

}  // namespace

SvgDocument::SvgDocument(const std::filesystem::path& file) {
  const int id = sk_svg_find(file.c_str(), &width_, &height_);
  if (id <= 0) throw std::runtime_error("cannot load " + file.string() + ": not decoded by the page");
  handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
}

SvgDocument::~SvgDocument() = default;

SurfacePtr SvgDocument::rasterise(int w, int h) const {
  return draw(static_cast<int>(reinterpret_cast<std::intptr_t>(handle_)), 0, 0, 0, std::max(1, w),
              std::max(1, h));
}

SurfacePtr roundedRect(int w, int h, double rx, double ry) {
  w = std::max(1, w);
  h = std::max(1, h);
  return draw(0, 1, std::clamp(rx, 0.0, w / 2.0), std::clamp(ry, 0.0, h / 2.0), w, h);
}

}  // namespace platform
