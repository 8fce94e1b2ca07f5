/*
 * Run-length codes a surface and rebuilds it. Packing starts a new run at each row, and unpacking
 * walks the pairs with one index that carries on from row to row, so both must keep the same row
 * order.
 */
#include "platform/render/packed_raster.h"

#include <algorithm>

namespace platform {

PackedRaster PackedRaster::pack(const SDL_Surface& s) {
  PackedRaster p;
  if (s.format->format != SDL_PIXELFORMAT_ARGB8888 || s.w <= 0 || s.h <= 0) return p;
  p.w_ = s.w;
  p.h_ = s.h;
  for (int y = 0; y < s.h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s.pixels) +
                                                             std::ptrdiff_t(y) * s.pitch);
    for (int x = 0; x < s.w;) {
      // A row A A A B is stored as 3, A, 1, B; a pixel unlike its neighbours takes two words.
      int n = 1;
      while (x + n < s.w && row[x + n] == row[x]) ++n;
      p.runs_.push_back(std::uint32_t(n));
      p.runs_.push_back(row[x]);
      x += n;
    }
  }
  p.runs_.shrink_to_fit();
  return p;
}

SurfacePtr PackedRaster::unpack() const {
  if (w_ <= 0 || h_ <= 0) return nullptr;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return nullptr;
  std::size_t at = 0;
  for (int y = 0; y < h_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) +
                                                 std::ptrdiff_t(y) * s->pitch);
    for (int x = 0; x < w_ && at + 1 < runs_.size(); at += 2) {
      // Cut to what is left of the row, so the fill stays inside it.
      const int n = std::min(int(runs_[at]), w_ - x);
      std::fill_n(row + x, n, runs_[at + 1]);
      x += n;
    }
  }
  return s;
}

}  // namespace platform
