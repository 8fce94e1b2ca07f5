// One run of the game: the runtime, the platform services, the artwork and
// classes, and the shell on the display root. The windowed game and the
// headless console build the same session; `relaunch` closes one (as a normal
// exit would: the store written out) and builds the next on the same data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "app/services.h"
#include "app/shell.h"
#include "platform/services/ads.h"
#include "platform/services/browser.h"
#include "platform/services/request_log.h"
#include "platform/sound/audio.h"
#include "platform/store/store.h"
#include "runtime/runtime.h"

namespace game {

struct SessionOptions {
  bool headless = true;
  std::filesystem::path dataDir;
  std::optional<std::uint64_t> seed;  // random source seed; none: a fresh one
  double adAutoReadyMs = -1;          // < 0: interstitials get ready only when told
  bool openLinks = true;  // false: links are only logged, as headless (a monkey's window)
};

// The store's name on the device.
inline constexpr const char* kStoreName = "levels";

class Session {
 public:
  Session(const SessionOptions& options, std::ostream& diag);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  rt::Runtime& runtime() { return *runtime_; }
  app::Shell& shell() { return *shell_; }
  platform::RequestLog& log() { return log_; }
  platform::Audio& audio() { return audio_; }
  platform::Ads& ads() { return *ads_; }
  platform::Store& store() { return *store_; }
  app::Services& services() { return *services_; }
  // Writes every score and play time and the store out (a normal close, a
  // quit or going to the background).
  void save();

 private:
  platform::RequestLog log_;
  std::unique_ptr<rt::Runtime> runtime_;
  platform::Audio audio_;
  std::unique_ptr<platform::Store> store_;
  platform::Browser browser_;
  std::unique_ptr<platform::Ads> ads_;
  std::unique_ptr<app::Services> services_;
  std::shared_ptr<app::Shell> shell_;
};

// The user's data directory, below $XDG_DATA_HOME (when absolute), else below
// ~/.local/share ($HOME, else the user's home in the password database):
// <that>/kDataFolder. Empty when there is no home at all. Nothing is created
// here; the store makes the folders when it opens.
std::filesystem::path defaultDataDir();
// The data directory's path below the per-user data folder.
inline constexpr const char* kDataFolder = "StolenKissesStudio/stolen-kisses";

}  // namespace game
