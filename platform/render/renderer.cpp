// The public Renderer and its frames. Its parts, each in its own files:
//   texture_cache  art, image rasters from the workers, textures, the byte
//                  budget and eviction, made-ahead art;
//   text_renderer  fonts and text textures;
//   make_budget    what one pass may make on the drawing thread;
//   tree_walk      the pass over the tree, which writes what to draw
//                  (plain_copy: mirrored, turned and scaled rasters);
//   copy_list      the frame's drawing calls and their digest, and how they
//                  are drawn;
//   damage         where two frames' lists differ.
// A frame: a pass over the tree writes its copy list (asking for missing
// art); when nothing is missing and its digest differs from the picture's on
// screen, the list is drawn: on the software renderer drawing 1:1 (the
// picture at its own size: no letterbox) only where it differs from the list
// on screen, each rectangle from the last opaque call that covers it (or
// cleared), and presented by those rectangles alone into a window. A
// letterboxed software window (the picture scaled into it, bars around it:
// letterbox) does the same: the picture is drawn 1:1 into
// a picture of its own size kept between frames, and only what changed there
// is scaled into the window (bilinear, each window pixel a function of the
// picture's alone, so a part scaled is the whole scaled, and the bars are
// drawn with a whole frame only). An accelerated renderer draws every frame
// whole, cleared first, and presents it whole (its present is cheap, and its
// back buffer is not kept between frames).
#include "platform/render/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/render/copy_list.h"
#include "platform/render/damage.h"
#include "platform/render/letterbox.h"
#include "platform/render/make_budget.h"
#include "platform/render/svg_raster.h"
#include "platform/render/text_renderer.h"
#include "platform/render/texture_cache.h"
#include "platform/render/tree_walk.h"
#include "platform/render/warn_once.h"

namespace platform {

namespace fs = std::filesystem;

struct Renderer::Impl {
  Impl(SDL_Renderer* r, fs::path artDir, fs::path fontDir)
      : text(std::move(fontDir), warn), cache(r, std::move(artDir), warn) {}

  // Starts a frame: the scale, the target's drawing area, `uploadMs` of
  // finished art; then the pass over the tree into `list`.
  void prepare(rt::Stage& stage, bool unbounded, double uploadMs);
  // Draws the frame prepared (only where it differs from the picture on
  // screen when `partial` and the target allows it), then eviction.
  void drawPrepared(bool partial);
  // Does the target show the drawing area 1:1 (no letterbox, no scale), on
  // the software renderer, whose pixels stay between frames?
  bool oneToOne() const;
  // Redraws `region` of the frame prepared: from the last call that covers
  // it, or cleared to black and then every call that meets it. Returns the
  // copies and fills issued.
  std::size_t redraw(const SDL_Rect& region);
  // A software target that letterboxes the picture: where the picture goes
  // (false when it does not, or its output cannot be scaled into).
  bool boxed(Letterbox& box);
  // Makes `composed` (the picture 1:1, kept between frames) the target; false
  // when it cannot be made.
  bool drawComposed();
  // Scales the rectangles of `d` (the picture's pixels) from `composed` into
  // the target's `box` (all of it and the bars when whole); the target is the
  // output again. Returns the output's rectangles to present.
  Damage scaleComposed(const Damage& d, const Letterbox& box);
  // Draws the whole frame now, waiting for all of its art.
  void draw(rt::Stage& stage);
  // The loop's frame: waits, skips an unchanged picture, or draws.
  Frame update(rt::Stage& stage);

  WarnOnce warn;                       // the parts' warnings (before them: they hold it)
  TextRenderer text;                   // fonts and text (before the cache: SDL_ttf starts first)
  TextureCache cache;                  // the textures and the target
  MakeBudget budget;                   // what the pass may make
  TreeWalk walk{cache, text, budget};  // the pass over the tree
  CopyList list;                       // what the frame prepared draws
  CopyList shownList;                  // what the picture up was drawn from (its textures may be gone)
  TreeWalk::View view;                 // where it is drawn
  std::uint64_t shownDigest = 0;       // digest of the picture drawn last
  bool shown = false;                  // a picture is up
  bool stale = true;                   // the picture up must be drawn again
  bool partialRedraw = std::getenv("SK_FULL_REDRAW") == nullptr;  // see setPartialRedraw
  Damage drawn;                        // what the frame drawn last redrew (picture pixels)
  Damage presented;                    // what present() puts on screen (the output's pixels)
  SDL_Texture* composed = nullptr;     // letterboxed: the picture 1:1 (target access), else none
  SDL_Texture* scaled = nullptr;       // letterboxed: the box's pixels on their way out (streaming)
  Letterbox scaledFor;                 // the box `scaled` was made for
  BoxScaler scaler;                    // the picture's pixels into the box
  std::vector<std::uint32_t> rows;     // a part of the picture read back to be scaled
  std::uint64_t calls = 0;             // drawing calls issued, all frames
  std::uint64_t pixels = 0;            // pixels redrawn, all frames
};

void Renderer::Impl::prepare(rt::Stage& stage, bool unbounded, double uploadMs) {
  cache.beginFrame();
  budget.begin(unbounded);
  view.scale = pixelScale(stage);
  SDL_Renderer* r = cache.target();
  // The drawing area: the logical size when the host letterboxes the
  // picture into a window of another size, else the whole target.
  SDL_RenderGetLogicalSize(r, &view.w, &view.h);
  if (view.w <= 0 && SDL_GetRendererOutputSize(r, &view.w, &view.h) != 0) view.w = view.h = 1 << 20;
  cache.collect(uploadMs);
  walk.run(stage, view, list);
}

bool Renderer::Impl::oneToOne() const {
  if (!cache.software()) return false;
  SDL_Renderer* r = cache.target();
  int ow = 0, oh = 0;
  float sx = 0, sy = 0;
  SDL_Rect vp{};
  SDL_RenderGetScale(r, &sx, &sy);
  SDL_RenderGetViewport(r, &vp);
  return SDL_GetRendererOutputSize(r, &ow, &oh) == 0 && ow == view.w && oh == view.h && sx == 1 &&
         sy == 1 && vp.x == 0 && vp.y == 0 && vp.w == ow && vp.h == oh;
}

bool Renderer::Impl::boxed(Letterbox& box) {
  if (!cache.software() || oneToOne()) return false;
  SDL_Renderer* r = cache.target();
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  if (SDL_BYTESPERPIXEL(cache.opaqueFormat()) != 4) return false;
  box = letterbox(view.w, view.h, ow, oh);
  return box.w > 0 && box.h > 0;
}

bool Renderer::Impl::drawComposed() {
  SDL_Renderer* r = cache.target();
  int w = 0, h = 0;
  Uint32 format = 0;
  if (composed && (SDL_QueryTexture(composed, &format, nullptr, &w, &h) != 0 || w != view.w ||
                   h != view.h || format != cache.opaqueFormat())) {
    SDL_DestroyTexture(composed);
    composed = nullptr;
    stale = true;
  }
  if (!composed) {
    composed = SDL_CreateTexture(r, cache.opaqueFormat(), SDL_TEXTUREACCESS_TARGET, view.w, view.h);
    stale = true;
    if (!composed) return false;
  }
  return SDL_SetRenderTarget(r, composed) == 0;
}

Damage Renderer::Impl::scaleComposed(const Damage& d, const Letterbox& box) {
  SDL_Renderer* r = cache.target();
  const Uint32 format = cache.opaqueFormat();
  if (scaled && !(scaledFor == box)) {
    SDL_DestroyTexture(scaled);
    scaled = nullptr;
  }
  if (!scaled) {
    scaled = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, box.w, box.h);
    scaledFor = box;
  }
  scaler.resize(view.w, view.h, box);
  Damage out;
  out.whole = d.whole;
  std::vector<SDL_Rect> parts;  // in the box
  if (d.whole)
    parts.push_back({0, 0, box.w, box.h});
  else
    for (const SDL_Rect& rect : d.rects) {
      const SDL_Rect part = scaler.reach(rect);
      if (part.w > 0 && part.h > 0) parts.push_back(part);
    }
  // Scaled in bands of rows, so that what is read back stays small.
  constexpr int kBand = 64;
  std::vector<SDL_Rect> bands;
  for (const SDL_Rect& part : parts)
    for (int y = 0; y < part.h; y += kBand)
      bands.push_back({part.x, part.y + y, part.w, std::min(kBand, part.h - y)});
  for (const SDL_Rect& part : bands) {
    const SDL_Rect from = scaler.source(part);  // the picture's pixels it is made of
    rows.resize(std::size_t(from.w) * std::size_t(from.h));
    void* pixels = nullptr;
    int pitch = 0;
    if (!scaled ||
        SDL_RenderReadPixels(r, &from, format, rows.data(), from.w * 4) != 0 ||
        SDL_LockTexture(scaled, &part, &pixels, &pitch) != 0)
      continue;
    scaler.scale(rows.data(), from, static_cast<std::uint32_t*>(pixels), pitch / 4, part);
    SDL_UnlockTexture(scaled);
  }
  // The output, pixel for pixel: the window's own size and place for the
  // copies, then the letterbox again.
  int lw = 0, lh = 0;
  SDL_SetRenderTarget(r, nullptr);
  SDL_RenderGetLogicalSize(r, &lw, &lh);
  SDL_RenderSetScale(r, 1, 1);
  SDL_RenderSetViewport(r, nullptr);
  SDL_RenderSetClipRect(r, nullptr);
  if (d.whole) {  // (the bars)
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  if (scaled) SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_NONE);
  for (const SDL_Rect& part : parts) {
    const SDL_Rect at{box.x + part.x, box.y + part.y, part.w, part.h};
    if (scaled) SDL_RenderCopy(r, scaled, &part, &at);
    out.rects.push_back(at);
  }
  SDL_RenderSetLogicalSize(r, lw, lh);
  return out;
}

std::size_t Renderer::Impl::redraw(const SDL_Rect& region) {
  SDL_Renderer* r = cache.target();
  std::size_t from = list.coverFrom(region), issued = 0;
  if (from == list.calls().size()) {
    SDL_RenderSetClipRect(r, &region);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderFillRect(r, &region);
    from = 0;
    ++issued;
  }
  return issued + list.issue(r, &region, from);
}

void Renderer::Impl::drawPrepared(bool partial) {
  SDL_Renderer* r = cache.target();
  const bool direct = oneToOne();
  Letterbox box;
  const bool composing = !direct && boxed(box) && drawComposed();
  Damage d;
  d.whole = true;
  if (partial && partialRedraw && (direct || composing) && shown && !stale)
    d = damage(shownList, list);
  if (!d.whole) {
    for (const SDL_Rect& rect : d.rects) calls += redraw(rect);
  } else if (direct || composing) {
    calls += redraw(SDL_Rect{0, 0, view.w, view.h});
  } else {
    // (Clears the letterbox's bars too.)
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    calls += list.issue(r);
  }
  SDL_RenderSetClipRect(r, nullptr);
  presented = composing ? scaleComposed(d, box) : d;
  SDL_RenderFlush(r);  // an offscreen surface holds the frame from here on
  pixels += std::uint64_t(d.pixels(view.w, view.h));
  drawn = std::move(d);
  std::swap(list, shownList);
  shownDigest = shownList.digest();
  shown = true;
  stale = false;
  cache.evict(view.w, view.h);
}

void Renderer::Impl::draw(rt::Stage& stage) {
  prepare(stage, true, TextureCache::kUploadMs);
  if (budget.missing() > 0 || cache.rastersPending() > 0) {
    cache.waitForWorkers();
    prepare(stage, true, 1e9);  // (the same frame again, now with all of its art)
  }
  drawPrepared(false);
  cache.trimNow();
}

Renderer::Frame Renderer::Impl::update(rt::Stage& stage) {
  prepare(stage, false, TextureCache::kUploadMs);
  if (budget.missing() > 0) return Frame::Waiting;
  if (shown && !stale && list.digest() == shownDigest) {
    cache.trimNow();
    return Frame::Unchanged;
  }
  drawPrepared(true);
  return Frame::Drawn;
}

Renderer::Renderer(SDL_Renderer* r, fs::path artDir, fs::path fontDir)
    : impl_(std::make_unique<Impl>(r, std::move(artDir), std::move(fontDir))) {}
Renderer::~Renderer() {
  if (impl_->composed) SDL_DestroyTexture(impl_->composed);
  if (impl_->scaled) SDL_DestroyTexture(impl_->scaled);
}

void Renderer::prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
  impl_->cache.prefetch(pixelScale(stage), needs);
}
double Renderer::prefetchedShare() const { return impl_->cache.prefetchedShare(); }
void Renderer::keepPacked(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
  impl_->cache.keepPacked(pixelScale(stage), needs);
}
void Renderer::unpackNow(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
  impl_->cache.unpackNow(pixelScale(stage), needs);
}
std::size_t Renderer::packedBytes() const { return impl_->cache.packedBytes(); }
std::size_t Renderer::unpackedCount() const { return impl_->cache.unpacked(); }
void Renderer::draw(rt::Stage& stage) { impl_->draw(stage); }
Renderer::Frame Renderer::update(rt::Stage& stage) { return impl_->update(stage); }
void Renderer::invalidate() { impl_->stale = true; }
void Renderer::present() {
  SDL_Renderer* r = impl_->cache.target();
  const Damage& d = impl_->presented;
  // Only the rectangles redrawn (none: the picture is as it was), straight
  // into the window's surface.
  SDL_Window* w = impl_->cache.software() ? SDL_RenderGetWindow(r) : nullptr;
  if (w && !d.whole &&
      (d.rects.empty() ||
       SDL_UpdateWindowSurfaceRects(w, d.rects.data(), int(d.rects.size())) == 0))
    return;
  SDL_RenderPresent(r);
}
std::uint64_t Renderer::drawCalls() const { return impl_->calls; }
std::uint64_t Renderer::redrawnPixels() const { return impl_->pixels; }
void Renderer::setPartialRedraw(bool on) { impl_->partialRedraw = on; }

bool Renderer::savePng(const fs::path& file) {
  SDL_Renderer* r = impl_->cache.target();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
  if (!s) return false;
  SDL_RenderSetClipRect(r, nullptr);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
    return false;
  return IMG_SavePNG(s.get(), file.c_str()) == 0;
}

void Renderer::setTarget(SDL_Renderer* r) {
  impl_->cache.setTarget(r);
  impl_->composed = impl_->scaled = nullptr;  // (the old renderer's: gone with it)
  impl_->list.begin(0, 0, PixelScale{});  // (its calls name textures of the old target)
  impl_->shownList.begin(0, 0, PixelScale{});
  impl_->stale = true;
}
SDL_Renderer* Renderer::target() const { return impl_->cache.target(); }
std::size_t Renderer::textureCount() const { return impl_->cache.count(); }
std::size_t Renderer::drawSlotsInUse() const { return impl_->walk.slotsInUse(); }
std::size_t Renderer::textureBytes() const { return impl_->cache.bytes(); }
void Renderer::setTextureBudget(std::size_t b) { impl_->cache.setBudget(b); }
void Renderer::newScreen() { impl_->cache.newScreen(); }
std::size_t Renderer::rastersPending() const { return impl_->cache.rastersPending(); }
void Renderer::setRasterDelay(int ms) { impl_->cache.setRasterDelay(ms); }

}  // namespace platform
