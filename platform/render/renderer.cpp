// The public Renderer and its frames. Its parts, each in its own files:
//   texture_cache  art, image rasters from the workers, textures, the byte
//                  budget and eviction, made-ahead art;
//   text_renderer  fonts and text textures;
//   make_budget    what one pass may make on the drawing thread;
//   tree_walk      the pass over the tree, which writes what to draw
//                  (plain_copy: mirrored and turned rasters);
//   copy_list      the frame's drawing calls and their digest, and how they
//                  are drawn.
// A frame: a pass over the tree writes its copy list (asking for missing
// art); when nothing is missing and its digest differs from the picture's on
// screen, the list is drawn.
#include "platform/render/renderer.h"

#include <SDL_image.h>

#include <memory>
#include <utility>

#include "platform/render/copy_list.h"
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
  // Draws the frame prepared: clear, its copy list, then eviction.
  void drawPrepared();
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
  TreeWalk::View view;                 // where it is drawn
  std::uint64_t shownDigest = 0;       // digest of the picture drawn last
  bool shown = false;                  // a picture is up
  bool stale = true;                   // the picture up must be drawn again
  std::uint64_t calls = 0;             // drawing calls issued, all frames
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

void Renderer::Impl::drawPrepared() {
  SDL_Renderer* r = cache.target();
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  calls += list.issue(r);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_RenderFlush(r);  // an offscreen surface holds the frame from here on
  shownDigest = list.digest();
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
  drawPrepared();
  cache.trimNow();
}

Renderer::Frame Renderer::Impl::update(rt::Stage& stage) {
  prepare(stage, false, TextureCache::kUploadMs);
  if (budget.missing() > 0) return Frame::Waiting;
  if (shown && !stale && list.digest() == shownDigest) {
    cache.trimNow();
    return Frame::Unchanged;
  }
  drawPrepared();
  return Frame::Drawn;
}

Renderer::Renderer(SDL_Renderer* r, fs::path artDir, fs::path fontDir)
    : impl_(std::make_unique<Impl>(r, std::move(artDir), std::move(fontDir))) {}
Renderer::~Renderer() = default;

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
void Renderer::present() { SDL_RenderPresent(impl_->cache.target()); }
std::uint64_t Renderer::drawCalls() const { return impl_->calls; }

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
  impl_->list.begin(0, 0, PixelScale{});  // (its calls name textures of the old target)
  impl_->stale = true;
}
SDL_Renderer* Renderer::target() const { return impl_->cache.target(); }
std::size_t Renderer::textureCount() const { return impl_->cache.count(); }
std::size_t Renderer::textureBytes() const { return impl_->cache.bytes(); }
void Renderer::setTextureBudget(std::size_t b) { impl_->cache.setBudget(b); }
std::size_t Renderer::rastersPending() const { return impl_->cache.rastersPending(); }
void Renderer::setRasterDelay(int ms) { impl_->cache.setRasterDelay(ms); }

}  // namespace platform
