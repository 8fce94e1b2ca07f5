#include "main/front_end.h"

#include <cmath>
#include <utility>
#include <vector>

#include "art/layout.h"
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

// The scenery of the first frames of levels first..last, at the sizes drawn:
// the pictures that each level's symbol places on its frame 1 (back to
// front: the scene's background and pieces), and those on frame 1 of the
// symbols it places there inside the picture (the scenery in front of a
// peeker). The rest of a level's first frame waits out of view (onlookers,
// the HUD, the panels) or is made at once (texts, small pieces).
std::vector<platform::Renderer::ArtNeed> sceneryOf(Session& session, screens::Levels levels) {
  std::vector<platform::Renderer::ArtNeed> out;
  const rt::Library& library = session.runtime().library();
  auto onFirstFrame = [](const rt::Item& it) { return it.from <= 1 && it.to >= 1 && it.visible; };
  auto add = [&out](const rt::Item& it, double sx, double sy) {
    out.push_back({it.image.asset, it.image.width * std::abs(sx * it.at.scaleX),
                   it.image.height * std::abs(sy * it.at.scaleY)});
  };
  for (int n = levels.first; n <= levels.last; ++n) {
    const rt::Symbol* level = library.symbol(screens::levelSymbol(n));
    if (!level) continue;
    for (const rt::Item& it : level->items) {
      if (!onFirstFrame(it)) continue;
      if (it.kind == rt::Item::Kind::Image) add(it, 1, 1);
      const bool inPicture = it.at.x >= 0 && it.at.x <= layout::kCanvasWidth && it.at.y >= 0 &&
                             it.at.y <= layout::kCanvasHeight;
      if (it.kind != rt::Item::Kind::Symbol || !inPicture) continue;
      if (const rt::Symbol* placed = library.symbol(it.ref.symbol))
        for (const rt::Item& inner : placed->items)
          if (inner.kind == rt::Item::Kind::Image && onFirstFrame(inner))
            add(inner, it.at.scaleX, it.at.scaleY);
    }
  }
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
  if (options_.makeAhead) host_->beforePicture = [this] { unpackNextLevel(); };
  shownFrame_ = 0;
  nextLevel_ = nextLevelFrame_ = 0;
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
  renderer_.newScreen();  // (the screen before's textures go first)
  const auto screen = screens::screenAt(frame);
  if (!screen) return;
  const screens::Row& row = screens::rowOf(*screen);
  if (row.madeAhead) renderer_.prefetch(session_->runtime().stage(), artOf(*session_, *row.madeAhead));
  if (row.levelsAhead)
    renderer_.keepPacked(session_->runtime().stage(), sceneryOf(*session_, *row.levelsAhead));
}

void FrontEnd::unpackNextLevel() {
  const int frame = session_->shell().currentFrame();
  const auto screen = screens::screenAt(frame);
  rt::Stage& stage = session_->runtime().stage();
  int next = 0;
  if (screen == screens::Screen::Game) {
    // Just started: its picture is made next, in this frame.
    next = session_->shell().flow.levelToCreate;
  } else if (const auto& levels = screen ? screens::rowOf(*screen).levelsAhead : std::nullopt;
             levels && stage.hoverLooks) {
    // A mouse rests on a button before it presses (a finger presses at once).
    for (rt::DisplayObject* o = stage.pointerTarget(); o && !next; o = o->parent())
      for (int n = levels->first; n <= levels->last && !next; ++n)
        if (o->name == screens::levelButton(n)) next = n;
  }
  if (next && (next != nextLevel_ || frame != nextLevelFrame_))
    renderer_.unpackNow(stage, sceneryOf(*session_, {next, next}));
  nextLevel_ = next;
  nextLevelFrame_ = frame;
}

void FrontEnd::setMaxStepMs(double ms) {
  options_.maxStepMs = ms;
  host_->maxStepMs = ms;
}

}  // namespace game
