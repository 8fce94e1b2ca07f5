/*
 * Turns SVG files and plain rounded rectangles into SDL surfaces with straight alpha, drawing them
 * with cairo and librsvg. An SvgDocument parses its file once, on construction, and settles a
 * natural size there that each later rasterise stretches to the pixels asked for. It and
 * roundedRect both draw on a CairoCanvas, and fromCairo copies the result into a surface of its
 * own before the canvas is freed. Loading and rendering failures are thrown as std::runtime_error.
 */
#include "platform/render/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace platform {

// The final 0 keeps a value already in the environment. Rayon reads the variable when its global
// pool starts, so a call after that has no effect.
void capRasteriserThreads() { setenv("RAYON_NUM_THREADS", "1", 0); }

namespace {

SurfacePtr newSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(std::string("cannot create a surface: ") + SDL_GetError());
  return SurfacePtr(s);
}

// Cairo's ARGB32 is native-endian 0xAARRGGBB with premultiplied colour; SDL's
// ARGB8888 is the same word layout with straight colour.
SurfacePtr fromCairo(cairo_surface_t* cs) {
  cairo_surface_flush(cs);
  int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
  int stride = cairo_image_surface_get_stride(cs);
  const unsigned char* data = cairo_image_surface_get_data(cs);
  SurfacePtr out = newSurface(w, h);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) +
                                                 y * out->pitch);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = src[x];
      std::uint32_t a = p >> 24;
      // No colour can be recovered at alpha 0, and the division below would be by zero.
      if (a == 0) {
        dst[x] = 0;
      } else if (a == 255) {
        dst[x] = p;
      } else {
        // Divides the alpha back out, rounding to nearest: c = 64 at a = 128 gives (16320 + 64) /
        // 128 = 128. The cap keeps a channel from spilling into its neighbour.
        auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        dst[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) |
                 un(p & 255);
      }
    }
  }
  return out;
}

struct CairoCanvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  CairoCanvas(int w, int h)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h))),
        cr(cairo_create(surface)) {
    // A failed surface also puts its context in error, so one check covers both. Both are freed
    // here because the destructor does not run when a constructor throws.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      throw std::runtime_error("cannot create a cairo surface");
    }
  }
  ~CairoCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

}  // namespace

SvgDocument::SvgDocument(const std::filesystem::path& file) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(file.c_str(), &err);
  if (!h) {
    std::string msg = "cannot load " + file.string() + ": " + (err ? err->message : "unknown error");
    if (err) g_error_free(err);
    throw std::runtime_error(msg);
  }
  handle_ = h;
  gdouble w = 0, hh = 0;
  // Without a usable pixel size the viewBox gives the proportions. Both sides end up above 0, as
  // rasterise divides by them.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) || w <= 0 || hh <= 0) {
    gboolean hasW, hasH, hasBox;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox && box.width > 0 && box.height > 0) {
      w = box.width;
      hh = box.height;
    } else {
      w = hh = 100;  // no size at all: any square will do, the item sets the size
    }
  }
  width_ = w;
  height_ = hh;
}

SvgDocument::~SvgDocument() {
  if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
}

SurfacePtr SvgDocument::rasterise(int w, int h) const {
  w = std::max(1, w);
  h = std::max(1, h);
  CairoCanvas c(w, h);
  // The axes scale independently: a 50 x 40 document asked for at 200 x 80 is stretched by 4 and
  // 2.
  cairo_scale(c.cr, w / width_, h / height_);
  RsvgRectangle viewport{0, 0, width_, height_};
  GError* err = nullptr;
  if (!rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), c.cr, &viewport, &err)) {
    std::string msg = std::string("cannot render SVG: ") + (err ? err->message : "unknown error");
    if (err) g_error_free(err);
    throw std::runtime_error(msg);
  }
  return fromCairo(c.surface);
}

SurfacePtr roundedRect(int w, int h, double rx, double ry) {
  w = std::max(1, w);
  h = std::max(1, h);
  rx = std::clamp(rx, 0.0, w / 2.0);
  ry = std::clamp(ry, 0.0, h / 2.0);
  CairoCanvas c(w, h);
  cairo_set_source_rgba(c.cr, 1, 1, 1, 1);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(c.cr, 0, 0, w, h);
  } else {
    // Unit-circle corners stretched to the two radii.
    const double pi = 3.14159265358979323846;
    // The restore undoes the stretch but keeps the path, whose points were transformed as they
    // were added. A zero radius would make the matrix singular, hence the plain rectangle above.
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(c.cr);
      cairo_translate(c.cr, cx, cy);
      cairo_scale(c.cr, rx, ry);
      cairo_arc(c.cr, 0, 0, 1, a0, a0 + pi / 2);
      cairo_restore(c.cr);
    };
    cairo_new_path(c.cr);
    // Clockwise from the top right: each arc is joined to the last by a straight edge, and closing
    // the path adds the top one.
    corner(w - rx, ry, -pi / 2);
    corner(w - rx, h - ry, 0);
    corner(rx, h - ry, pi / 2);
    corner(rx, ry, pi);
    cairo_close_path(c.cr);
  }
  cairo_fill(c.cr);
  return fromCairo(c.surface);
}

}  // namespace platform
