// A raster kept packed: an ARGB8888 picture as runs of equal pixels along
// each row. The game's flat-coloured art packs to a fifth to a hundredth of
// its size (a scene's background at 1280 x 810, 4 MB, to 26-740 KB), packs in
// about a millisecond and unpacks in a few. The texture cache keeps art made
// ahead of a screen that may come this way (TextureCache::keepPacked): at a
// small share of the memory its textures would take, and a texture within
// the frame that first needs it, instead of a raster's tens of milliseconds.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/svg_raster.h"

namespace platform {

class PackedRaster {
 public:
  // Packs `s`, which must be ARGB8888 (an empty raster when it is not).
  static PackedRaster pack(const SDL_Surface& s);
  // The same pixels as the surface packed, as a new ARGB8888 surface (null
  // when it cannot be made).
  SurfacePtr unpack() const;
  int w() const { return w_; }  // its width, pixels
  int h() const { return h_; }  // its height, pixels
  // Memory it holds, bytes.
  std::size_t bytes() const { return runs_.size() * sizeof(std::uint32_t); }

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint32_t> runs_;  // row after row: (count, pixel) pairs
};

}  // namespace platform
