/*
 * Draws the stage off screen and saves it as a PNG, keeping the surface and renderer between
 * calls.
 */
#include "main/screenshot.h"

#include "platform/host/assets.h"
#include "platform/host/video.h"
#include "platform/render/renderer.h"

namespace game {

// The renderer draws through the target, so it is declared after it and destroyed first.
struct Screenshotter::Impl {
  std::unique_ptr<platform::Offscreen> target;
  std::unique_ptr<platform::Renderer> renderer;
  int w = 0, h = 0;
};

Screenshotter::Screenshotter() : impl_(std::make_unique<Impl>()) {}
Screenshotter::~Screenshotter() = default;

bool Screenshotter::save(rt::Stage& stage, const std::filesystem::path& file, std::string& why) {
  const int w = stage.fullScreenWidth, h = stage.fullScreenHeight;
  try {
    if (!impl_->target) {
      impl_->target = std::make_unique<platform::Offscreen>(w, h);
      const platform::AssetPaths assets = platform::findAssets();
      impl_->renderer =
          std::make_unique<platform::Renderer>(impl_->target->renderer(), assets.art, assets.fonts);
    } else if (w != impl_->w || h != impl_->h) {
      // A changed size keeps the renderer object and hands it the resized target's renderer again,
      // instead of building a new one.
      impl_->target->resize(w, h);
      impl_->renderer->setTarget(impl_->target->renderer());
    }
    impl_->w = w;
    impl_->h = h;
    impl_->renderer->draw(stage);
    if (!impl_->renderer->savePng(file)) {
      why = "could not write " + file.string();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    // A standard exception from setup, drawing or saving becomes a false result with its text in
    // `why`.
    why = e.what();
    return false;
  }
}

}  // namespace game
