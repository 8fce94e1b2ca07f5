// Command-line options of the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
};

// Parses argv[1..]; on a bad option or value returns false with a one-line message.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The help text: options, keys, where progress is kept (dataDir: --data-dir's
// or the default data directory, empty when there is none) and the exit statuses.
std::string usage(const std::filesystem::path& dataDir);

}  // namespace game
