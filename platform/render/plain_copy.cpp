// Plain copies for the software renderer (see tree_walk.h): mirrored, turned
// and scaled rasters made on the drawing thread from a raster's own pixels,
// and the item's map and box changed so that a straight copy of them covers
// the pixels the flipped or turned copy would.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/tree_walk.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The raster `src` (covering the local box `lr`) scaled by (kx, ky) pixels per
// unit (negative: flipped) and turned by `degrees` clockwise about the local
// origin; bilinear, in premultiplied colour. (ox, oy) is the result's corner
// from the origin, in pixels.
SurfacePtr turnRaster(const SDL_Surface& src, const rt::Rect& lr, double degrees, double kx,
                      double ky, int& ox, int& oy) {
  const double rad = degrees * kPi / 180.0, cs = std::cos(rad), sn = std::sin(rad);
  const Xf lin{cs * kx, sn * kx, -sn * ky, cs * ky, 0, 0};
  auto [x0, y0, x1, y1] = screenBox(lr, lin);
  ox = int(std::floor(x0));
  oy = int(std::floor(y0));
  const int w = int(std::ceil(x1)) - ox, h = int(std::ceil(y1)) - oy;
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SurfacePtr result(out);
  const auto* sp = static_cast<const std::uint8_t*>(src.pixels);
  const int sw = src.w, sh = src.h;
  auto texel = [&](int x, int y, double pm[4]) {  // premultiplied a, r, g, b
    if (x < 0 || y < 0 || x >= sw || y >= sh) {
      pm[0] = pm[1] = pm[2] = pm[3] = 0;
      return;
    }
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(sp + std::ptrdiff_t(y) * src.pitch)[x];
    double a = (p >> 24) / 255.0;
    pm[0] = a;
    pm[1] = ((p >> 16) & 0xFF) * a;
    pm[2] = ((p >> 8) & 0xFF) * a;
    pm[3] = (p & 0xFF) * a;
  };
  // Screen (relative to the origin) -> source pixel: undo the turn, the
  // scale and the box.
  const double ux = sw / lr.w, uy = sh / lr.h;
  for (int j = 0; j < h; ++j) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 std::ptrdiff_t(j) * out->pitch);
    for (int i = 0; i < w; ++i) {
      const double px = ox + i + 0.5, py = oy + j + 0.5;
      const double qx = cs * px + sn * py, qy = -sn * px + cs * py;  // turned back
      const double sx = (qx / kx - lr.x) * ux - 0.5, sy = (qy / ky - lr.y) * uy - 0.5;
      const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      if (ix < -1 || iy < -1 || ix >= sw || iy >= sh) {
        row[i] = 0;
        continue;
      }
      const double fx = sx - ix, fy = sy - iy;
      double c00[4], c10[4], c01[4], c11[4], acc[4];
      texel(ix, iy, c00);
      texel(ix + 1, iy, c10);
      texel(ix, iy + 1, c01);
      texel(ix + 1, iy + 1, c11);
      for (int k = 0; k < 4; ++k)
        acc[k] =
            (c00[k] * (1 - fx) + c10[k] * fx) * (1 - fy) + (c01[k] * (1 - fx) + c11[k] * fx) * fy;
      if (acc[0] <= 0.5 / 255) {
        row[i] = 0;
        continue;
      }
      auto chan = [&](double v) {
        return std::uint32_t(std::clamp(std::lround(v / acc[0]), 0L, 255L));
      };
      row[i] = (std::uint32_t(std::lround(acc[0] * 255)) << 24) | (chan(acc[1]) << 16) |
               (chan(acc[2]) << 8) | chan(acc[3]);
    }
  }
  return result;
}

// `s` cut to the box of its pixels that are not wholly transparent (a
// turned limb's box is mostly its corners: some 60 % of it), its corner
// (ox, oy) moved to match; as it is when there is nothing to cut. A copy of
// it draws the same pixels: a transparent one changes nothing under it.
SurfacePtr trimmed(SurfacePtr s, int& ox, int& oy) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                             std::ptrdiff_t(y) * s->pitch);
    int first = 0;
    while (first < s->w && (row[first] >> 24) == 0) ++first;
    if (first == s->w) continue;
    int last = s->w - 1;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0 || (x0 == 0 && y0 == 0 && x1 == s->w - 1 && y1 == s->h - 1)) return s;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return s;
  for (int y = 0; y < h; ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                              std::ptrdiff_t(y0 + y) * s->pitch) + x0;
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                std::ptrdiff_t(y) * out->pitch);
    std::copy(from, from + w, to);
  }
  ox += x0;
  oy += y0;
  return out;
}

// The raster `src` flipped left to right (fx) and/or top to bottom (fy), pixel
// for pixel.
SurfacePtr mirrorRaster(const SDL_Surface& src, bool fx, bool fy) {
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  for (int y = 0; y < src.h; ++y) {
    const auto* from =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src.pixels) +
                                               std::ptrdiff_t(fy ? src.h - 1 - y : y) * src.pitch);
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                std::ptrdiff_t(y) * out->pitch);
    if (fx)
      std::reverse_copy(from, from + src.w, to);
    else
      std::copy(from, from + src.w, to);
  }
  return out;
}

// The raster `src` stretched to w x h, bilinear: what SDL's software renderer
// does to a scaled copy before it blends it.
SurfacePtr scaleRaster(const SDL_Surface& src, int w, int h) {
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src.format->format));
  if (!out) return nullptr;
  // (SDL_SoftStretchLinear does not write to its source.)
  if (SDL_SoftStretchLinear(const_cast<SDL_Surface*>(&src), nullptr, out.get(), nullptr) != 0)
    return nullptr;
  return out;
}

}  // namespace

Texture* TreeWalk::scaledCopyOf(Texture& t, int w, int h) {
  // (Larger than the drawing area, most of it is out of view: the scaled
  // copy stays, rather than a raster of many screens' bytes.)
  if (!t.derivable() || w <= 0 || h <= 0 || w > kMaxRaster || h > kMaxRaster ||
      std::int64_t(w) * h > std::int64_t(view_.w) * view_.h)
    return nullptr;
  const TextureKey key{.kind = TextureKey::Kind::Scaled, .w = w, .h = h, .of = t.id()};
  if (Texture* scaled = item_ ? cache_.find(key, item_->scaled) : cache_.find(key)) return scaled;
  const ScaledSize size{t.id(), w, h};
  if (!(budget_.unbounded() ||
        std::binary_search(scaledBefore_.begin(), scaledBefore_.end(), size)) ||
      !budget_.mayMakeSpare()) {
    scaledNow_.push_back(size);
    return nullptr;
  }
  SurfacePtr s;
  if (!cache_.withPixels(t, [&](const SDL_Surface& src) { s = scaleRaster(src, w, h); }) || !s)
    return nullptr;
  return cache_.upload(key, std::move(s), {0, 0}, true, scaledArt(t.art(), w, h));
}

Texture* TreeWalk::plainCopyOf(Texture& t, Xf& m, rt::Rect& lr) {
  const Decomposed dc = decompose(m);
  const bool fx = dc.sx < 0, fy = dc.sy < 0;
  if (dc.angle == 0 && !fx && !fy) return &t;
  const std::uint8_t flip = (fx ? TextureKey::kFlipX : 0) | (fy ? TextureKey::kFlipY : 0);
  if (!t.derivable() || lr.w <= 0 || lr.h <= 0) return &t;
  if (dc.angle == 0) {
    // Mirrored: the raster's own pixels flipped; m and lr change so that
    // the unflipped copy of it covers the pixels the flipped copy would.
    const TextureKey key{.kind = TextureKey::Kind::Mirrored, .flip = flip, .of = t.id()};
    Texture* mirrored = item_ ? cache_.find(key, item_->plain) : cache_.find(key);
    if (!mirrored) {
      if (!budget_.mayMake()) return nullptr;  // (the frame waits for it)
      SurfacePtr s;
      if (!cache_.withPixels(t, [&](const SDL_Surface& src) { s = mirrorRaster(src, fx, fy); }) ||
          !s)
        return &t;
      mirrored = cache_.upload(key, std::move(s));
      if (!mirrored) return &t;
    }
    m = m * Xf{fx ? -1.0 : 1.0, 0, 0, fy ? -1.0 : 1.0, 0, 0};
    lr = {fx ? -(lr.x + lr.w) : lr.x, fy ? -(lr.y + lr.h) : lr.y, lr.w, lr.h};
    return mirrored;
  }
  // Turned (and perhaps mirrored): made once per angle in half degrees and
  // drawn size, then copied straight at its corner from the item's origin.
  // The angle is keyed as a whole number of half degrees, so that a look
  // seen again hits whatever noise its angle carries (and -0.1 degrees is
  // the same raster as 0.1).
  const long halves = std::lround(dc.angle * 2);
  const double angle = double(halves) / 2;
  const int w = int(std::lround(std::abs(dc.sx) * lr.w)),
            h = int(std::lround(std::abs(dc.sy) * lr.h));
  if (w <= 0 || h <= 0 || w > kMaxRaster || h > kMaxRaster) return &t;
  const TextureKey key{
      .kind = TextureKey::Kind::Turned, .flip = flip, .w = w, .h = h, .a = halves, .of = t.id()};
  Texture* turned = item_ ? cache_.find(key, item_->plain) : cache_.find(key);
  if (!turned) {
    if (!budget_.mayMake()) return nullptr;  // (the frame waits for it)
    int ox = 0, oy = 0;
    SurfacePtr s;
    if (!cache_.withPixels(t,
                           [&](const SDL_Surface& src) {
                             s = turnRaster(src, lr, angle, (fx ? -1.0 : 1.0) * w / lr.w,
                                            (fy ? -1.0 : 1.0) * h / lr.h, ox, oy);
                           }) ||
        !s)
      return &t;
    s = trimmed(std::move(s), ox, oy);
    turned = cache_.upload(key, std::move(s), SDL_Point{ox, oy});
    if (!turned) return &t;
  }
  const SDL_Point corner = turned->corner();
  m = Xf{1, 0, 0, 1, double(std::lround(m.tx) + corner.x), double(std::lround(m.ty) + corner.y)};
  lr = {0, 0, double(turned->w()), double(turned->h())};
  return turned;
}

}  // namespace platform
