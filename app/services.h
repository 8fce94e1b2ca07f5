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
  platform::RequestLog& log;   // the platform requests made (adverts, links, sound, keep-awake)
  platform::Audio& audio;      // the tune: start a copy, stop all sound
  platform::Browser& browser;  // opens the configured web addresses
  platform::Ads& ads;          // the banner and the interstitial
  platform::Store& store;      // the progress record "levels"
  bool headless = false;       // no window (the console): keep-awake is only logged
  // Share of the game's content loaded so far, 0..1 (textures, fonts, sound).
  std::function<double()> loadedShare = [] { return 1.0; };
};

}  // namespace app
