// The passes over the tree: Prepare finds the textures a frame needs and the
// digest of its drawing calls; Draw issues them. Leaves (images, fills, text),
// turned rasters on the software renderer, glows, button looks and clipping.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/renderer_impl.h"
#include "runtime/display_object.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The raster `src` (covering the local box `lr`) scaled by (kx, ky) pixels per
// unit (negative: flipped) and turned by `degrees` clockwise about the local
// origin; bilinear, in premultiplied colour. (ox, oy) is the result's corner
// from the origin, in pixels.
SurfacePtr turnRaster(const SDL_Surface& src, const rt::Rect& lr, double degrees, double kx,
                      double ky, int& ox, int& oy) {
  // The box of the turned raster gives the size and corner of the result. A 10 x 11 box at the
  // origin, turned 30 degrees at scale 1, spans x -5.5 to 8.66 and y 0 to 14.53, so (ox, oy) is
  // (-6, 0) and the result is 15 x 15.
  const double rad = degrees * kPi / 180.0, cs = std::cos(rad),
               sn = std::sin(rad);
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
  // Pixels outside the source count as transparent, which gives the turned edges a soft fade.
  // Colours are weighted by alpha before mixing, or the unseen colour of transparent pixels would
  // bleed into the edge.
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
      // Pixel centres lie at half coordinates, hence + 0.5 here and - 0.5 on the source side.
      // Unturned at scale 2, with one source pixel per unit, output pixel 0 has its centre at 0.5,
      // which is 0.25 in the source and becomes sx = -0.25: a quarter outside, three quarters
      // source pixel 0.
      const double px = ox + i + 0.5, py = oy + j + 0.5;
      const double qx = cs * px + sn * py, qy = -sn * px + cs * py;  // turned back
      const double sx = (qx / kx - lr.x) * ux - 0.5, sy = (qy / ky - lr.y) * uy - 0.5;
      const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      // Index -1 is still sampled, because its right or lower neighbour is the first source pixel;
      // beyond these limits all four neighbours are transparent.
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
        acc[k] = (c00[k] * (1 - fx) + c10[k] * fx) * (1 - fy) + (c01[k] * (1 - fx) + c11[k] * fx) * fy;
      // Less than half a step of 8-bit alpha is stored as empty, which also keeps the division
      // below away from zero.
      if (acc[0] <= 0.5 / 255) {
        row[i] = 0;
        continue;
      }
      // Back to straight colour, as the surface stores it: a half covered red pixel has acc 0.5
      // and 127.5, and comes out as red 255 with alpha 128.
      auto chan = [&](double v) { return std::uint32_t(std::clamp(std::lround(v / acc[0]), 0L, 255L)); };
      row[i] = (std::uint32_t(std::lround(acc[0] * 255)) << 24) | (chan(acc[1]) << 16) |
               (chan(acc[2]) << 8) | chan(acc[3]);
    }
  }
  return result;
}

// The raster `src` flipped left to right (fx) and/or top to bottom (fy), pixel
// for pixel.
SurfacePtr mirrorRaster(const SDL_Surface& src, bool fx, bool fy) {
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  for (int y = 0; y < src.h; ++y) {
    // With fy the rows are read from the bottom: of three rows, output row 0 takes source row 2.
    // Each surface steps by its own pitch, since the two may differ.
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

// Eight digits at fixed width plus the terminator, so 0xFF00 gives "0000ff00"; leafTex puts these
// in its text keys.
std::string hex(std::uint32_t v) {
  char b[9];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

}  // namespace

// Asked before a texture is made on this thread. A refusal counts as missing, so update answers
// Waiting and a later pass goes on from what is already cached. The time runs from the start of
// prepare, so uploads and the walk itself use it up too. The Draw pass is not limited.
bool Renderer::Impl::mayMake() {
  if (pass != Pass::Prepare || unbounded) return true;
  const double ms = double(SDL_GetPerformanceCounter() - prepareStart) * 1000.0 /
                    double(SDL_GetPerformanceFrequency());
  if (ms < kMakeMs || made == 0) {
    ++made;  // (at least one a frame, however long the walk)
    return true;
  }
  ++missing;
  return false;
}

// An FNV-1a step for each byte. The result depends on order, so the same calls in another order
// give another digest.
void Renderer::Impl::mix(const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) sum = (sum ^ p[i]) * 1099511628211ull;
}

// Both passes come through here with the same arguments: Prepare only adds them to the digest,
// Draw issues the call. Whatever changes the picture has to be noted, or update would take a
// changed frame for the one already shown.
void Renderer::Impl::copy(const Tex& t, SDL_Texture* tex, const SDL_Rect* d, const SDL_FRect* df,
                          double angle, const SDL_FPoint* centre, int flip, Uint8 a8,
                          std::uint32_t rgb, SDL_BlendMode blend) {
  if (pass == Pass::Prepare) {
    // The id stands for the raster's pixels, as upload gives each texture a new one. A halo has no
    // id of its own, so its radius, passes and strength stand for it.
    note(t.id, tex == t.glow, t.glowRadius, t.glowPasses, t.glowStrength, angle, flip, a8, rgb,
         blend);
    if (d) note(*d);
    if (df) note(*df);
    if (centre) note(*centre);
    return;
  }
  ++calls;
  // Blend mode and modulation are state of the SDL texture and outlast the copy. Items share
  // textures, so all three are set before each one.
  SDL_SetTextureBlendMode(tex, blend);
  SDL_SetTextureAlphaMod(tex, a8);
  SDL_SetTextureColorMod(tex, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
  if (df)
    SDL_RenderCopyExF(r, tex, nullptr, df, angle, centre, SDL_RendererFlip(flip));
  else if (flip)
    SDL_RenderCopyEx(r, tex, nullptr, d, 0, nullptr, SDL_RendererFlip(flip));
  else
    SDL_RenderCopy(r, tex, nullptr, d);
}

void Renderer::Impl::fillRect(const SDL_Rect& d, std::uint32_t color, Uint8 a8) {
  if (pass == Pass::Prepare) {
    note(d, color, a8);
    return;
  }
  ++calls;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, Uint8(color >> 16), Uint8(color >> 8), Uint8(color), a8);
  SDL_RenderFillRect(r, &d);
}

void Renderer::Impl::setClip() {
  if (pass == Pass::Prepare) {
    // A negative size marks "no clip" in the digest; drawNode pushes only rectangles with a
    // positive size, so the two cannot be confused.
    const SDL_Rect none{0, 0, -1, -1};
    note(clips.empty() ? none : clips.back());
    return;
  }
  if (clips.empty())
    SDL_RenderSetClipRect(r, nullptr);
  else
    SDL_RenderSetClipRect(r, &clips.back());
}

void Renderer::Impl::blit(const Tex& t, SDL_Texture* tex, const Xf& m, rt::Rect lr, double alpha,
                          std::uint32_t rgb, bool opaque) {
  // The rectangle is laid out unturned around the item's origin, and a negative scale becomes a
  // flip. With sx = -2, tx = 100 and a box from 0 to 10, the edges are 0 and -20, so the copy
  // covers 80 to 100, flipped.
  Decomposed dc = decompose(m);
  if (dc.sx == 0 || dc.sy == 0 || lr.w <= 0 || lr.h <= 0) return;
  double u0 = dc.sx * lr.x, u1 = dc.sx * (lr.x + lr.w);
  double v0 = dc.sy * lr.y, v1 = dc.sy * (lr.y + lr.h);
  SDL_FRect dst{float(m.tx + std::min(u0, u1)), float(m.ty + std::min(v0, v1)),
                float(std::abs(u1 - u0)), float(std::abs(v1 - v0))};
  int flip = (dc.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (dc.sy < 0 ? SDL_FLIP_VERTICAL : 0);
  const Uint8 a8 = Uint8(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  // Opaque rasters blend only when faded, or turned (their corners then
  // are outside the art).
  const SDL_BlendMode blend =
      opaque && a8 == 255 && dc.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (dc.angle == 0) {
    // Whole pixels, edges rounded: a raster drawn at its own size stays a
    // 1:1 copy (and the software renderer's fast path).
    int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
    // The far edge is rounded rather than the width, so neighbours that share an edge meet without
    // a gap: 10.4 with width 5.2 covers 10 to 16, and an item starting at 15.6 starts at 16.
    int x1 = int(std::lround(dst.x + dst.w)), y1 = int(std::lround(dst.y + dst.h));
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect d{x0, y0, x1 - x0, y1 - y0};
    copy(t, tex, &d, nullptr, 0, nullptr, flip, a8, rgb, blend);
    return;
  }
  // SDL turns a copy about a point given relative to its destination corner; this one is the
  // item's origin.
  SDL_FPoint centre{float(m.tx - dst.x), float(m.ty - dst.y)};
  copy(t, tex, nullptr, &dst, dc.angle, &centre, flip, a8, rgb, blend);
}

void Renderer::Impl::drawGlow(Tex& t, const Xf& m, rt::Rect lr, double alpha,
                              const rt::GlowFilter& g) {
  // Half the mean blur, in pixels at the larger axis scale: blurs of 8 and 8 at scale 1.5 give
  // radius 6.
  int radius = std::max(1, int(std::lround((g.blurX + g.blurY) / 4.0 * std::max(kx, ky))));
  int passes = std::clamp(g.quality, 1, 3);
  // A raster holds one halo at a time. Colour is not compared, because the halo is tinted when it
  // is copied.
  if (!t.glow || t.glowRadius != radius || t.glowPasses != passes ||
      t.glowStrength != g.strength) {
    // The old halo's bytes leave the total before the budget is asked, so the count stays right
    // even when the new one has to wait.
    if (t.glow) {
      SDL_DestroyTexture(t.glow);
      bytes -= std::size_t(t.glowW) * t.glowH * 4;
      t.glow = nullptr;
      t.glowW = t.glowH = 0;
    }
    if (!mayMake()) return;
    SurfacePtr gs;
    int pad = 0;
    withPixels(t, [&](const SDL_Surface& src) { gs = glowFrom(src, radius, passes, g.strength, pad); });
    if (!gs) return;
    t.glow = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, gs->w,
                               gs->h);
    if (!t.glow) return;
    SDL_UpdateTexture(t.glow, nullptr, gs->pixels, gs->pitch);
    SDL_SetTextureBlendMode(t.glow, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.glow, SDL_ScaleModeLinear);
    t.glowPad = pad;
    t.glowW = gs->w;
    t.glowH = gs->h;
    t.glowRadius = radius;
    t.glowPasses = passes;
    t.glowStrength = g.strength;
    bytes += std::size_t(gs->w) * gs->h * 4;
  }
  // Local units per raster pixel, to widen the box by the halo's padding. A raster 100 pixels wide
  // over 50 units has ux = 0.5, so a pad of 6 adds 3 units on each side.
  double ux = lr.w / t.w, uy = lr.h / t.h;
  rt::Rect gr{lr.x - t.glowPad * ux, lr.y - t.glowPad * uy, lr.w + 2 * t.glowPad * ux,
              lr.h + 2 * t.glowPad * uy};
  blit(t, t.glow, m, gr, alpha * double(g.color >> 24) / 255.0, g.color & 0xFFFFFF);
}

// The caller may use lr only when a texture comes back. Widths here are in design units; the
// raster sizes in the keys are pixels.
Renderer::Impl::Tex* Renderer::Impl::leafTex(const rt::DisplayObject& o, const Xf& m,
                                             rt::Rect& lr) {
  if (auto* im = dynamic_cast<const rt::Image*>(&o)) {
    if (im->width <= 0 || im->height <= 0 || im->asset.empty()) return nullptr;
    Asset* a = findAsset(im->asset);
    if (!a) return nullptr;
    Decomposed dc = decompose(m);
    int pw = rasterSize(im->width * kx, im->width * std::abs(dc.sx));
    int ph = rasterSize(im->height * ky, im->height * std::abs(dc.sy));
    lr = {0, 0, im->width, im->height};
    return imageTex(im->asset, *a, pw, ph);
  }
  if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
    if ((f->color >> 24) == 0 || f->width <= 0 || f->height <= 0) return nullptr;
    lr = {0, 0, f->width, f->height};
    double rad = std::max(0.0, f->radius);
    // Square corners need no shape of their own, so one 4 x 4 mask is stretched to any size.
    // drawLeaf fills upright ones without a texture; turned ones and glows need it.
    if (rad == 0) return fillTex(4, 4, 0, 0);
    int pw = rasterSize(f->width * kx, 0), ph = rasterSize(f->height * ky, 0);
    // The radius is converted to raster pixels on each axis: 10 units on a fill 100 wide with a
    // raster of 150 gives 15.
    return fillTex(pw, ph, rad * pw / f->width, rad * ph / f->height);
  }
  if (auto* tf = dynamic_cast<const rt::TextField*>(&o)) {
    // The words for the pointer in use: a mouse gets its own where they differ.
    const std::string& words = tf->words(!stage_ || stage_->hoverLooks);
    if (words.empty() || tf->size <= 0) return nullptr;
    Decomposed dc = decompose(m);
    double base = std::max(kx, ky);
    // k is the raster's pixels per unit, used again below to turn its size back into units. For
    // size 20 and a rasterSize result of 30, k is 1.5 and px is 30.
    double k = rasterSize(tf->size * base, tf->size * std::max(std::abs(dc.sx), std::abs(dc.sy))) /
               tf->size;
    int px = std::clamp(int(std::lround(tf->size * k)), 1, 1000);
    int outlinePx = tf->outline ? std::max(1, int(std::lround(px * 0.08))) : 0;
    // The words end the key, so a bar inside them cannot shift the parts before it.
    std::string key = "T|" + tf->font + "|" + std::to_string(px) + "|" + hex(tf->color) + "|" +
                      hex(tf->outline) + "|" + std::to_string(int(tf->align)) + "|" + words;
    Tex* t = find(key);
    // touchOnly is tested first, so text out of view neither uses up the budget nor counts as
    // missing.
    if (!t && (touchOnly || !mayMake())) return nullptr;
    if (!t) {
      t = upload(key, renderText(TextSpec{words, tf->font, tf->color, tf->outline, tf->align}, px,
                                 outlinePx));
      if (!t) return nullptr;
    }
    // The box comes from the raster, not from the field, and may stick out of it: centred text 120
    // wide in a field of 100 starts at x = -10.
    double w = t->w / k, h = t->h / k;
    double x = tf->align == rt::Align::Center  ? (tf->width - w) / 2
               : tf->align == rt::Align::Right ? tf->width - w
                                               : 0;
    lr = {x, (tf->height - h) / 2, w, h};
    return t;
  }
  return nullptr;
}

Renderer::Impl::Tex* Renderer::Impl::plainCopyOf(Tex& t, Xf& m, rt::Rect& lr) {
  const Decomposed dc = decompose(m);
  const bool fx = dc.sx < 0, fy = dc.sy < 0;
  if (dc.angle == 0 && !fx && !fy) return &t;
  // Without readable pixels or a real box, the texture goes back unchanged and blit flips or turns
  // it.
  if (!t.derivable || lr.w <= 0 || lr.h <= 0) return &t;
  if (dc.angle == 0) {
    // Mirrored: the raster's own pixels flipped; m and lr change so that
    // the unflipped copy of it covers the pixels the flipped copy would.
    const std::string key = "M|" + std::to_string(t.id) + (fx ? "|fx" : "") + (fy ? "|fy" : "");
    Tex* mirrored = find(key);
    if (!mirrored) {
      if (!mayMake()) return nullptr;  // (the frame waits for it)
      SurfacePtr s;
      if (!withPixels(t, [&](const SDL_Surface& src) { s = mirrorRaster(src, fx, fy); }) || !s)
        return &t;
      mirrored = upload(key, std::move(s));
      if (!mirrored) return &t;
    }
    // Flipping both the matrix and the box cancels out on screen. With sx = -2 and a box from 0 to
    // 10, the scale becomes 2 and the box -10 to 0, which still covers tx - 20 to tx.
    m = m * Xf{fx ? -1.0 : 1.0, 0, 0, fy ? -1.0 : 1.0, 0, 0};
    lr = {fx ? -(lr.x + lr.w) : lr.x, fy ? -(lr.y + lr.h) : lr.y, lr.w, lr.h};
    return mirrored;
  }
  // Turned (and perhaps mirrored): made once per angle in half degrees and
  // drawn size, then copied straight at its corner from the item's origin.
  const double angle = std::round(dc.angle * 2) / 2;
  const int w = int(std::lround(std::abs(dc.sx) * lr.w)), h = int(std::lround(std::abs(dc.sy) * lr.h));
  if (w <= 0 || h <= 0 || w > kMaxRaster || h > kMaxRaster) return &t;
  // Keyed by the source's id, not its name: when the source is dropped and uploaded again it has a
  // new id, and rasters derived from the old one are no longer found.
  const std::string key = "R|" + std::to_string(t.id) + "|" + std::to_string(angle) + "|" +
                          std::to_string(w) + "x" + std::to_string(h) + (fx ? "|fx" : "") +
                          (fy ? "|fy" : "");
  Tex* turned = find(key);
  if (!turned) {
    if (!mayMake()) return nullptr;  // (the frame waits for it)
    int ox = 0, oy = 0;
    SurfacePtr s;
    if (!withPixels(t,
                    [&](const SDL_Surface& src) {
                      // The scale comes from the rounded w and h rather than from dc, so the
                      // pixels match the size in the key, whichever item asks first.
                      s = turnRaster(src, lr, angle, (fx ? -1.0 : 1.0) * w / lr.w,
                                     (fy ? -1.0 : 1.0) * h / lr.h, ox, oy);
                    }) ||
        !s)
      return &t;
    turned = upload(key, std::move(s));
    if (!turned) return &t;
    // Kept with the texture, because later passes find it in the cache and need the corner without
    // turning the raster again.
    turned->ox = ox;
    turned->oy = oy;
  }
  // The origin is rounded to a whole pixel and the corner added: tx = 100.4 with ox = -6 puts the
  // copy at 94, at its own size.
  m = Xf{
      1, 0, 0, 1, double(std::lround(m.tx) + turned->ox), double(std::lround(m.ty) + turned->oy)};
  lr = {0, 0, double(turned->w), double(turned->h)};
  return turned;
}

// The innermost clip is enough, since drawNode has already cut it to the ones around it.
bool Renderer::Impl::culled(const rt::Rect& b, const Xf& m) const {
  SDL_Rect v = clips.empty() ? SDL_Rect{0, 0, outW, outH} : clips.back();
  return outside(b, m, rt::Rect{double(v.x), double(v.y), double(v.w), double(v.h)});
}

void Renderer::Impl::drawLeaf(const rt::DisplayObject& o, const Xf& m, double alpha,
                              const rt::GlowFilter* glow) {
  // (A container's own box is empty: it draws nothing here either way.)
  if (culled(o.localBounds(), m)) {
    // Out of view but on the screen (a panel waiting off the edge): its
    // textures count as in use, so the cache keeps them for when it slides
    // in, and its images are asked for ahead (imageTex).
    if (pass == Pass::Prepare) {
      rt::Rect lr;
      touchOnly = true;
      leafTex(o, m, lr);
      touchOnly = false;
    }
    return;
  }
  if (auto* f = dynamic_cast<const rt::Fill*>(&o); f && !glow) {
    std::uint32_t ca = f->color >> 24;
    if (ca == 0) return;  // a hit area
    double a = alpha * ca / 255.0;
    Decomposed dc = decompose(m);
    if (f->radius <= 0 && dc.angle == 0) {
      // A mirrored matrix can swap the two corners, hence min and max. Edges are rounded as in
      // blit, so fills and images line up.
      rt::Point p0 = m.apply(0, 0), p1 = m.apply(f->width, f->height);
      int x0 = int(std::lround(std::min(p0.x, p1.x))), x1 = int(std::lround(std::max(p0.x, p1.x)));
      int y0 = int(std::lround(std::min(p0.y, p1.y))), y1 = int(std::lround(std::max(p0.y, p1.y)));
      if (x1 <= x0 || y1 <= y0) return;
      fillRect(SDL_Rect{x0, y0, x1 - x0, y1 - y0}, f->color,
               Uint8(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
      return;
    }
  }
  rt::Rect lr;
  Tex* t = leafTex(o, m, lr);
  if (!t) return;
  // plainCopyOf may rewrite both the matrix and lr to suit the texture it returns, so they have to
  // be used together with that texture. Null means that it waits for a later pass.
  Xf at = m;
  if (software && !(t = plainCopyOf(*t, at, lr))) return;
  if (glow) {
    drawGlow(*t, at, lr, alpha, *glow);
    return;
  }
  // White leaves images and text in their own colours; fill masks are white, so the tint gives
  // them theirs.
  std::uint32_t rgb = 0xFFFFFF;
  if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
    rgb = f->color & 0xFFFFFF;
    alpha *= double(f->color >> 24) / 255.0;
  }
  blit(*t, t->tex, at, lr, alpha, rgb, t->opaque);
}

void Renderer::Impl::drawNode(const rt::DisplayObject& o, const Xf& parent, double parentAlpha,
                              const rt::GlowFilter* glow) {
  if (!o.visible) return;
  double alpha = parentAlpha * o.alpha;
  // About half a step of 8-bit alpha. The return skips the children too.
  if (alpha <= 0.002) return;
  if (!glow && !o.filters.empty()) {
    // Each glow walks the item and its children once before the normal drawing, so the halos lie
    // underneath. The nested call gets the parent's matrix and alpha, since it applies the item's
    // own again. With glow set it looks at no filters, which ends the recursion after one level;
    // the filters of children are drawn in the normal walk.
    for (const auto& g : o.filters) drawNode(o, parent, parentAlpha, &g);
  }
  Xf m = parent * localOf(o);
  // Applied in the item's own units, and m is passed on, so the children grow or shrink with the
  // button.
  if (o.buttonMode && stage_) m = m * buttonLook(o);
  drawLeaf(o, m, alpha, glow);
  if (o.children().empty()) return;
  bool clipped = o.clipChildren;
  if (clipped) {
    const rt::Rect& c = o.clipRect;
    // SDL clips to upright rectangles only, so a turned clip becomes the box around it.
    auto [x0, y0, x1, y1] = screenBox(c, m);
    SDL_Rect cr{int(std::lround(x0)), int(std::lround(y0)), 0, 0};
    cr.w = int(std::lround(x1)) - cr.x;
    cr.h = int(std::lround(y1)) - cr.y;
    if (!clips.empty()) {
      SDL_Rect both;
      if (!SDL_IntersectRect(&cr, &clips.back(), &both)) both = {cr.x, cr.y, 0, 0};
      cr = both;
    }
    // Returns before the push, which keeps clips balanced; the item's own content is already
    // drawn.
    if (c.empty() || cr.w <= 0 || cr.h <= 0) return;  // nothing of the children shows
    clips.push_back(cr);
    setClip();
  }
  for (const auto& ch : o.children()) drawNode(*ch, m, alpha, glow);
  if (clipped) {
    // The outer clip has to be set again here, or the siblings that follow would be cut by this
    // one.
    clips.pop_back();
    setClip();
  }
}

Xf Renderer::Impl::buttonLook(const rt::DisplayObject& o) const {
  // Being held wins over being hovered.
  double k = 1;
  if (stage_->isHeld(&o))
    k = 0.94;
  else if (stage_->hoverLooks && !stage_->pointerIsDown() && stage_->isHovered(&o))
    k = 1.04;
  if (k == 1) return Xf{};
  rt::Rect b = o.boundsIn(&o);
  double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
  // Scales about the centre: with cx = 50 and k = 0.94 the shift is 3, and 50 * 0.94 + 3 is 50
  // again.
  return {k, 0, 0, k, cx * (1 - k), cy * (1 - k)};
}

void Renderer::Impl::walk(rt::Stage& stage, Pass p) {
  pass = p;
  clips.clear();
  stage_ = &stage;
  drawNode(stage, Xf{}, 1.0, nullptr);
  stage_ = nullptr;
  pass = Pass::Draw;
}

void Renderer::Impl::prepare(rt::Stage& stage, double uploadMs) {
  // Textures found in this pass are stamped with this number, and evict drops only those with an
  // older one.
  ++frame;
  prepareStart = SDL_GetPerformanceCounter();
  made = 0;
  scaleFor(stage);
  SDL_RendererInfo info{};
  software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The drawing area: the logical size when the host letterboxes the
  // picture into a window of another size, else the whole target.
  SDL_RenderGetLogicalSize(r, &outW, &outH);
  // When the size cannot be read, about a million pixels a side stand in, so that culling hides
  // little.
  if (outW <= 0 && SDL_GetRendererOutputSize(r, &outW, &outH) != 0) outW = outH = 1 << 20;
  collect(uploadMs);
  missing = 0;
  sum = 1469598103934665603ull;
  // Area and scale go in first, so a resize changes the digest even if the calls stay the same.
  note(outW, outH, kx, ky);
  walk(stage, Pass::Prepare);
}

void Renderer::Impl::drawPrepared(rt::Stage& stage) {
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  // The second walk repeats the calls just prepared, so the stage must not change between prepare
  // and this point.
  walk(stage, Pass::Draw);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_RenderFlush(r);  // an offscreen surface holds the frame from here on
  // The digest comes from the Prepare walk; the Draw walk adds nothing to it.
  shownSum = sum;
  shown = true;
  stale = false;
  evict();
}

void Renderer::Impl::draw(rt::Stage& stage) {
  // Lifts the making budget for both passes, since this frame has to be drawn now rather than
  // wait.
  unbounded = true;
  prepare(stage, kUploadMs);
  if (missing > 0 || !pending.empty()) {
    // Images are made by the workers, so their rasters must finish before the second pass can
    // upload them; its huge time limit lets collect take all of them.
    workers.waitIdle();
    prepare(stage, 1e9);  // (the same frame again, now with all of its art)
  }
  unbounded = false;
  drawPrepared(stage);
  trimNow();
}

Renderer::Frame Renderer::Impl::update(rt::Stage& stage) {
  prepare(stage, kUploadMs);
  // The target is left untouched, so the earlier picture stays; what was made in this pass is
  // cached for the next.
  if (missing > 0) return Frame::Waiting;
  if (shown && !stale && sum == shownSum) {
    // Heap pages freed by an earlier eviction are given back here, in a frame that has nothing to
    // draw.
    trimNow();
    return Frame::Unchanged;
  }
  drawPrepared(stage);
  return Frame::Drawn;
}

}  // namespace platform
