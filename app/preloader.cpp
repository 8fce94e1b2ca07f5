#include "app/preloader.h"

#include <cmath>

#include "art/screens.h"

namespace app {

Preloader::Preloader(Services& services) : services_(services) {
  fields_.add("txtPerct", &loadedPercent);
  fields_.add("loadedval", &shownPercent);
  fields_.add("loadingVar", &handingOver);
}

void Preloader::onAdded() {
  rt::Clip::onAdded();
  // Listening starts with the preloader's life on the timeline (here the object
  // is owned, so its handler is dropped if the preloader goes away).
  if (!listening_) {
    listening_ = true;
    runtime().stage().on(rt::EventType::EnterFrame, rt::Handler(this, &Preloader::onTick));
  }
}

void Preloader::onTick(rt::Event&) {
  double share = services_.loadedShare();
  loadedPercent = std::floor(share * 100.0 + 0.5);
  if (loadedPercent > shownPercent) shownPercent += 1;
  if (shownPercent >= 100 && loadedPercent >= 100 && !handingOver) {
    handingOver = true;
    runtime().stage().off(rt::EventType::EnterFrame, rt::Handler(this, &Preloader::onTick));
    rt::DisplayObject* holder = parent();
    runtime().clock().delay(
        kHandOverDelayMs,
        [holder] {
          if (auto* shell = dynamic_cast<rt::Clip*>(holder)) shell->gotoAndPlay(screens::frameOf(screens::Screen::HandOver));
        },
        rt::Guard(holder->weak_from_this()));
  }
}

}  // namespace app
