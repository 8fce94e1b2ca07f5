// Glow halos from a raster's alpha: the same for every way rasters are made
// (librsvg on the desktop, the browser's own renderer in a page).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/svg_raster.h"

namespace platform {

// Turns the alpha of src into a soft white halo on a canvas grown by pad on each side. The caller
// needs pad to place the result, since pixel (0, 0) of src lands at (pad, pad).
SurfacePtr glowFrom(const SDL_Surface& src, int radius, int passes, double strength, int& pad) {
  radius = std::max(1, radius);
  passes = std::clamp(passes, 1, 3);
  // One box pass spreads alpha by radius pixels, so the passes together reach radius * passes, and
  // the extra pixel leaves a clear border. With radius 4 and 3 passes pad is 13, and a 100 pixel
  // wide raster gives a 126 pixel wide halo.
  pad = radius * passes + 1;
  const int w = src.w + 2 * pad, h = src.h + 2 * pad;
  std::vector<float> a(static_cast<std::size_t>(w) * h, 0.f), tmp(a.size());
  SDL_Surface* conv = nullptr;
  const SDL_Surface* s = &src;
  if (src.format->format != SDL_PIXELFORMAT_ARGB8888) {
    conv = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&src), SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) throw std::runtime_error(std::string("cannot convert a surface: ") + SDL_GetError());
    s = conv;
  }
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) a[(y + pad) * w + x + pad] = float(row[x] >> 24) / 255.f;
  }
  // The alpha is already in a, so the converted copy can go; s may point to it and must not be
  // read after this.
  if (conv) SDL_FreeSurface(conv);
  // Running-sum box blur, horizontal then vertical, `passes` times (three
  // passes come close to a gaussian).
  const float norm = 1.f / float(2 * radius + 1);
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < h; ++y) {
      const float* in = &a[y * w];
      float* out = &tmp[y * w];
      float sum = 0;
      // Fills the window for x = 0. Samples off the canvas count as zero.
      for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < w) ? in[x] : 0.f;
      for (int x = 0; x < w; ++x) {
        out[x] = sum * norm;
        // Slides the window one pixel on, so the cost per pixel does not grow with radius. With
        // radius 2 at x = 5 the sum covers 3 to 7; it gains 8 and loses 3.
        int add = x + radius + 1, sub = x - radius;
        if (add < w) sum += in[add];
        if (sub >= 0) sum -= in[sub];
      }
    }
    // The vertical half reads tmp and writes back to a, which leaves a ready as the input of the
    // next pass.
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int y = -radius; y <= radius; ++y) sum += (y >= 0 && y < h) ? tmp[y * w + x] : 0.f;
      for (int y = 0; y < h; ++y) {
        a[y * w + x] = sum * norm;
        int add = y + radius + 1, sub = y - radius;
        if (add < h) sum += tmp[add * w + x];
        if (sub >= 0) sum -= tmp[sub * w + x];
      }
    }
  }
  SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!made) throw std::runtime_error(std::string("cannot create a surface: ") + SDL_GetError());
  SurfacePtr out(made);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) +
                                                 y * out->pitch);
    for (int x = 0; x < w; ++x) {
      float v = std::min(1.f, a[y * w + x] * float(strength));
      row[x] = (std::uint32_t(std::lround(v * 255.f)) << 24) | 0x00FFFFFFu;
    }
  }
  return out;
}

}  // namespace platform
