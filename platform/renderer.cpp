// The public Renderer: forwards to its Impl (renderer_impl.h), and writes
// the frame drawn last as a PNG.
#include "platform/renderer.h"

#include <SDL_image.h>

#include <memory>
#include <utility>

#include "platform/renderer_impl.h"
#include "platform/svg_raster.h"

namespace platform {

Renderer::Renderer(SDL_Renderer* r, fs::path artDir, fs::path fontDir)
    : impl_(std::make_unique<Impl>(r, std::move(artDir), std::move(fontDir))) {}
// Defaulted here, where Impl is a complete type, which unique_ptr needs in order to delete it.
Renderer::~Renderer() = default;

void Renderer::prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
  impl_->prefetch(stage, needs);
}
// Asking also uploads finished rasters, so polling this alone moves the prefetch on; with nothing
// asked ahead it gives 1.
double Renderer::prefetchedShare() const { return impl_->prefetchedShare(); }
void Renderer::draw(rt::Stage& stage) { impl_->draw(stage); }
Renderer::Frame Renderer::update(rt::Stage& stage) { return impl_->update(stage); }
// The flag makes the next update draw even when its digest matches the frame shown; drawPrepared
// clears it.
void Renderer::invalidate() { impl_->stale = true; }
void Renderer::present() { SDL_RenderPresent(impl_->r); }
std::uint64_t Renderer::drawCalls() const { return impl_->calls; }

bool Renderer::savePng(const fs::path& file) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(impl_->r, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
  if (!s) return false;
  SDL_RenderSetClipRect(impl_->r, nullptr);
  if (SDL_RenderReadPixels(impl_->r, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
    return false;
  return IMG_SavePNG(s.get(), file.c_str()) == 0;
}

// Rasters still with the workers stay pending, and are uploaded to whichever target is set when
// they are collected.
void Renderer::setTarget(SDL_Renderer* r) {
  impl_->dropTextures(false);
  impl_->r = r;
}
SDL_Renderer* Renderer::target() const { return impl_->r; }
std::size_t Renderer::textureCount() const { return impl_->cache.size(); }
std::size_t Renderer::textureBytes() const { return impl_->bytes; }
// Zero brings back evict's own limit, four ARGB screens: a 1000 x 500 drawing area gives 8,000,000
// bytes. Eviction applies the new value after the next drawn frame.
void Renderer::setTextureBudget(std::size_t b) { impl_->budget = b; }
std::size_t Renderer::rastersPending() const { return impl_->pending.size(); }
void Renderer::setRasterDelay(int ms) { impl_->workers.setDelay(ms); }

}  // namespace platform
