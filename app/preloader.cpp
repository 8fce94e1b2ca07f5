#include "app/preloader.h"

#include <cmath>

namespace app {

PreloaderClass::PreloaderClass(Services& services) : services_(services) {
  fields_.add("txtPerct", &txtPerct);
  fields_.add("loadedval", &loadedval);
  fields_.add("loadingVar", &loadingVar);
}

void PreloaderClass::onAdded() {
  rt::Clip::onAdded();
  // Listening starts with the preloader's life on the timeline (here the object
  // is owned, so its handler is dropped if the preloader goes away).
  if (!listening_) {
    listening_ = true;
    runtime().stage().on(rt::EventType::EnterFrame, rt::Handler(this, &PreloaderClass::tickFun));
  }
}

void PreloaderClass::tickFun(rt::Event&) {
  double share = services_.loadedShare();
  txtPerct = std::floor(share * 100.0 + 0.5);
  if (txtPerct > loadedval) loadedval += 1;
  if (loadedval >= 100 && txtPerct >= 100 && !loadingVar) {
    loadingVar = true;
    runtime().stage().off(rt::EventType::EnterFrame, rt::Handler(this, &PreloaderClass::tickFun));
    rt::DisplayObject* holder = parent();
    runtime().clock().delay(
        1000,
        [holder] {
          if (auto* shell = dynamic_cast<rt::Clip*>(holder)) shell->gotoAndPlay(2);
        },
        rt::Guard(holder->weak_from_this()));
  }
}

}  // namespace app
