// CPU-side rasterising: SVG documents (librsvg + cairo), rounded rectangles
// and glow halos, all into SDL surfaces the renderer uploads once as textures.
//
// Every surface made here is SDL_PIXELFORMAT_ARGB8888 with straight (not
// premultiplied) alpha, because the software renderer only knows the standard
// blend modes: cairo's premultiplied ARGB32 is divided back out on the way.
// Sizes are in pixels; the caller decides the scale.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// librsvg draws with a worker pool of one thread per core; loading the game's
// art is no faster with more than one, so this asks for one, unless
// RAYON_NUM_THREADS is already set. Call it first in main(), before any thread
// starts (it sets an environment variable).
void capRasteriserThreads();

// A parsed SVG file. Parsing is the slow part of loading; rasterising a
// parsed document at any size is cheap by comparison.
class SvgDocument {
 public:
  // Throws std::runtime_error when the file cannot be read or parsed.
  explicit SvgDocument(const std::filesystem::path& file);
  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  // Intrinsic size in SVG user units (the viewBox, or width/height).
  double width() const { return width_; }
  double height() const { return height_; }

  // The whole document stretched (not letterboxed) into w x h pixels.
  SurfacePtr rasterise(int w, int h) const;

 private:
  void* handle_ = nullptr;  // RsvgHandle*, kept out of this header
  double width_ = 0, height_ = 0;
};

// A white anti-aliased rounded rectangle of w x h pixels with corner radii
// rx, ry in pixels (colour and alpha come from the texture's modulation).
SurfacePtr roundedRect(int w, int h, double rx, double ry);

// A white halo from the alpha of `src`: box-blurred `passes` times with the
// given radius (pixels), alpha multiplied by `strength` and clamped. The result
// is larger than src by `pad` pixels on every side.
SurfacePtr glowFrom(const SDL_Surface& src, int radius, int passes, double strength, int& pad);

}  // namespace platform
