// What the shell needs from the platform, handed in by whoever assembles the
// game (a window session or the headless console).
#pragma once

#include <functional>

namespace platform {
class Ads;
class Audio;
class Browser;
class RequestLog;
class Store;
}  // namespace platform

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
