// Command-line options of the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/bot_plan.h"

namespace game {

struct Options {
  bool help = false;     // print usage() and exit 0
  bool version = false;  // print the version and exit 0
  bool fullscreen = true;
  int width = 1280, height = 810;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> script;    // "-" for standard input
  std::optional<std::string> record;    // write the session as a console script here
  std::optional<std::uint64_t> monkey;  // the window played by the monkey, from this seed
  std::uint64_t monkeyEvents = 0;       // ... for this many events, then a normal quit (0: no end)
  bool monkeyFast = false;              // ... its waits taken at once (--monkey-fast)
  // The autoplay bot plays in the window (main/bot.h).
  bool autoplay = false;
  BotSkill autoplaySkill = BotSkill::good();
  BotPlan autoplayPlan = BotPlan{{}, true, 0};  // a climb
  int autoplaySpeed = 1;                        // game time per wall time, a whole number
};

// Parses argv[1..]; on a bad option or value returns false with a one-line message.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The help text: options, keys, where progress is kept (dataDir: --data-dir's
// or the default data directory, empty when there is none) and the exit statuses.
std::string usage(const std::filesystem::path& dataDir);

}  // namespace game
