#include "main/front_end.h"

#include <utility>
#include <vector>

#include "art/screens.h"
#include "platform/sound/audio.h"

namespace game {

namespace {

// The art that the screens first..last of the shell can show, at the sizes drawn.
std::vector<platform::Renderer::ArtNeed> artOf(Session& session, screens::Span span) {
  std::vector<platform::Renderer::ArtNeed> out;
  for (const rt::ImageUse& u : session.runtime().library().imagesOf(
           screens::kSymbol, screens::frameOf(span.first), screens::frameOf(span.last)))
    out.push_back({u.asset, u.width, u.height});
  return out;
}

}  // namespace

FrontEndOptions FrontEndOptions::forPlayer(const Options& options) {
  FrontEndOptions o;
  o.session.headless = false;
  o.session.seed = options.seed;
  o.session.adAutoReadyMs = 4000;
  return o;
}

FrontEnd::FrontEnd(platform::Display& display, FrontEndOptions options, std::ostream& diag)
    : display_(display),
      options_(std::move(options)),
      diag_(diag),
      assets_(platform::findAssets()),
      renderer_(display.renderer(), assets_.art, assets_.fonts) {
  if (options_.textureBudget) renderer_.setTextureBudget(options_.textureBudget);
  start();
}

FrontEnd::~FrontEnd() {
  // The host goes before the session whose runtime it drives.
  host_.reset();
  session_.reset();
}

void FrontEnd::start() {
  session_ = std::make_unique<Session>(options_.session, diag_);
  // The content the preloader waits for: the first screens' art made (once
  // it is asked for) and the tune.
  const double soundBytes = double(platform::Audio::assetBytes());
  session_->services().loadedShare = [this, soundBytes] {
    const double content =
        firstArtAsked_
            ? (renderer_.prefetchedShare() + double(session_->audio().bytesMade()) / soundBytes) / 2
            : 0.0;
    return options_.loadedShare ? options_.loadedShare(content) : content;
  };
  if (options_.onSession) options_.onSession(*session_);
  host_ = std::make_unique<platform::Host>(display_, renderer_, session_->runtime());
  host_->maxStepMs = options_.maxStepMs;
  host_->restWhenStill = true;
  host_->onQuit = [this] { session_->save(); };
  host_->onBackground = [this] { session_->save(); };
  shownFrame_ = 0;
}

Session& FrontEnd::relaunch() {
  host_.reset();
  session_.reset();
  start();
  return *session_;
}

bool FrontEnd::frame() {
  if (!host_->work()) return false;
  if (options_.firstArt == FrontEndOptions::FirstArt::AfterFirstPicture &&
      renderer_.drawCalls() > 0)
    askFirstArt();
  if (options_.makeAhead) makeArtAhead();
  // After the art asked for here: the host rests only once it is made.
  host_->rest();
  return true;
}

void FrontEnd::askFirstArt() {
  if (firstArtAsked_) return;
  renderer_.prefetch(session_->runtime().stage(), artOf(*session_, screens::kPreloaded));
  firstArtAsked_ = true;
}

bool FrontEnd::firstArtMade() const {
  return firstArtAsked_ && renderer_.prefetchedShare() >= 1.0;
}

void FrontEnd::makeArtAhead() {
  const int frame = session_->shell().currentFrame();
  if (frame == shownFrame_) return;
  shownFrame_ = frame;
  if (const auto screen = screens::screenAt(frame))
    if (const auto& ahead = screens::rowOf(*screen).madeAhead)
      renderer_.prefetch(session_->runtime().stage(), artOf(*session_, *ahead));
}

void FrontEnd::setMaxStepMs(double ms) {
  options_.maxStepMs = ms;
  host_->maxStepMs = ms;
}

}  // namespace game
