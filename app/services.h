// What the shell needs from the platform, handed in by whoever assembles the
// game (a window session or the headless console).
#pragma once

#include <functional>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/browser.h"
#include "platform/request_log.h"
#include "platform/store.h"

namespace app {

struct Services {
  platform::RequestLog& log;
  platform::Audio& audio;
  platform::Browser& browser;
  platform::Ads& ads;
  platform::Store& store;
  bool headless = false;
  // Share of the game's content loaded so far, 0..1 (textures, fonts, sound).
  std::function<double()> loadedShare = [] { return 1.0; };
};

}  // namespace app
