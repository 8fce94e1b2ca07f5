/*
 * Turns the command line into an Options value and holds the help text. The arguments are read
 * once from left to right; an option that takes a value consumes the argument after it, and the
 * first bad one stops the parse with a message. Pairs of options that cannot go together are
 * checked after the loop, so their order on the line does not matter. On failure the options read
 * so far stay in the result, so the caller should use it only when the parse returns true.
 */
#include "main/options.h"

#include <charconv>

namespace game {

namespace {
// The whole string has to be decimal digits: from_chars takes no sign or leading space for an
// unsigned type, the end pointer rules out a tail as in "12a", and a number past 64 bits comes
// back as an error. On failure v keeps its old value.
bool parseUnsigned(const std::string& s, std::uint64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::string usage(const std::filesystem::path& dataDir) {
  // An empty path means there is no place to keep progress, and the help says so instead of
  // showing a blank line.
  const std::string where =
      dataDir.empty() ? "none: without a home directory progress lasts for the session"
                      : dataDir.string();
  return "usage: stolen-kisses [options]\n"
         "  --window WxH     play in a window of W x H pixels (default: full screen)\n"
         "  --data-dir DIR   keep the progress store in DIR\n"
         "  --seed N         seed the random source with N\n"
         "  --script FILE    run the scripted console headless, with no display\n"
         "                   (FILE '-' reads standard input)\n"
         "  --record FILE    write the session (the window's or the script's) to FILE\n"
         "                   as a console script that replays it with --script\n"
         "  --monkey SEED[:N]\n"
         "                   the window played by the monkey from SEED (N events, then\n"
         "                   quit; the game's invariants checked, links not opened)\n"
         "  --monkey-fast SEED[:N]\n"
         "                   the same, its waits taken at once: the game's clock jumps\n"
         "                   ahead, frames are drawn between its events\n"
         "  --autoplay       let the autoplay bot play, at real speed, for watching\n"
         "  --autoplay-skill SKILL   good (default), average, or MS/CHANCE: its reaction\n"
         "                   in ms and its chance to overlook a warning (e.g. 300/0.1)\n"
         "  --autoplay-levels LEVELS  N, N-M, a comma list, or climb (default: the\n"
         "                   highest open level of a mode, on and on)\n"
         "  --autoplay-speed N  run the game N times faster than real time (1-50)\n"
         "  --version        print the version\n"
         "  --help           show this help\n"
         "\n"
         "keys:\n"
         "  F11, Alt+Enter   switch between full screen and a window\n"
         "  Esc              leave full screen\n"
         "  Ctrl+Q           quit (progress is saved first, as with the window's close button)\n"
         "\n"
         "progress is kept in levels.db in the data directory, here\n"
         "  " +
         where +
         "\n"
         "  (by default $XDG_DATA_HOME/StolenKissesStudio/stolen-kisses, else\n"
         "  ~/.local/share/StolenKissesStudio/stolen-kisses; --data-dir DIR puts it\n"
         "  elsewhere); if it cannot be written, the game says so once and keeps\n"
         "  progress for the session only\n"
         "\n"
         "exit status (every end once the game has started saves its progress first):\n"
         "  0  the game or the script ended normally (also --help, --version): the\n"
         "     window's close button, Ctrl+Q, the window system closing it, `quit`\n"
         "  1  a script command failed, or the game could not start (said on stderr)\n"
         "  2  a bad option, an unreadable script, or no display to open a window on\n"
         "  3  the display went away under the game (the X server ended, the\n"
         "     connection broke)\n"
         "  129, 130, 143  SIGHUP, SIGINT or SIGTERM ended it (128 + the signal's\n"
         "     number); a script ends after the line it is running\n";
}

// --help and --version only set a flag and parsing goes on, so a bad option after them is still an
// error. An option given twice keeps its last value.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Captures the loop's index by reference and moves it on, so the value is not read again as an
    // option. The next argument is taken whatever it looks like: "--record --help" records to a
    // file named --help.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--window") {
      if (!value(v)) return false;
      // "1280x810" splits at index 4 into 1280 and 810. A second x, as in "1280x810x2", stays in
      // the height and makes it fail to parse.
      std::size_t x = v.find('x');
      std::uint64_t w = 0, h = 0;
      // The limits are checked on the 64-bit values, so the casts to int below cannot lose
      // anything.
      if (x == std::string::npos || !parseUnsigned(v.substr(0, x), w) ||
          !parseUnsigned(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
        error = "--window takes a size like 1280x810 (64 to 16384 pixels a side), not '" + v + "'";
        return false;
      }
      o.fullscreen = false;
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      // An empty directory is refused here because an empty path elsewhere stands for having no
      // data directory at all.
      if (v.empty()) {
        error = "--data-dir needs a directory";
        return false;
      }
      o.dataDir = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      std::uint64_t s = 0;
      if (!parseUnsigned(v, s)) {
        error = "--seed takes a whole number, not '" + v + "'";
        return false;
      }
      // Stored only once parsed, and the field being optional, a seed of 0 is still told apart
      // from no seed given.
      o.seed = s;
    } else if (a == "--script") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--script needs a file (or - for standard input)";
        return false;
      }
      o.script = v;
    } else if (a == "--record") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--record needs a file";
        return false;
      }
      o.record = v;
    } else if (a == "--monkey" || a == "--monkey-fast") {
      if (!value(v)) return false;
      // Without a colon this is npos, and substr(0, npos) is then the whole value. "7:5000" gives
      // seed 7 and 5000 events; a bare "7" leaves events at 0, which the monkey takes as a run
      // with no end.
      const std::size_t colon = v.find(':');
      std::uint64_t seed = 0, events = 0;
      // An explicit count of 0 is refused, since it would otherwise mean an endless run; "7:"
      // fails too, as its count is empty.
      if (!parseUnsigned(v.substr(0, colon), seed) ||
          (colon != std::string::npos &&
           (!parseUnsigned(v.substr(colon + 1), events) || events == 0))) {
        error =
            a + " takes a seed and perhaps a number of events, like 7 or 7:5000, not '" + v + "'";
        return false;
      }
      // Both spellings share these fields, so if both are given the later one decides the seed,
      // the count and the pace together.
      o.monkey = seed;
      o.monkeyEvents = events;
      o.monkeyFast = a == "--monkey-fast";
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--autoplay-skill") {
      if (!value(v)) return false;
      // The parser leaves its reason in error, and the option's name is put in front of it so the
      // user sees which argument was wrong.
      if (!parseSkill(v, o.autoplaySkill, error)) {
        error = a + ": " + error;
        return false;
      }
    } else if (a == "--autoplay-levels") {
      if (!value(v)) return false;
      if (!parsePlan(v, o.autoplayPlan, error)) {
        error = a + ": " + error;
        return false;
      }
    } else if (a == "--autoplay-speed") {
      if (!value(v)) return false;
      std::uint64_t n = 0;
      // Zero has to be kept out as well as large values, because the number multiplies the speed
      // of the game's clock.
      if (!parseUnsigned(v, n) || n < 1 || n > 50) {
        error = "--autoplay-speed takes a whole number from 1 to 50, not '" + v + "'";
        return false;
      }
      o.autoplaySpeed = static_cast<int>(n);
    } else {
      // Plain words end up here too, as the program takes no positional arguments.
      error = "unknown option '" + a + "' (see --help)";
      return false;
    }
  }
  // A script runs headless with no window, and these two players act between the window's frames,
  // so the pair is refused rather than one side being dropped silently.
  if (o.autoplay && o.script) {
    error = "--autoplay plays in the window; a script lets the bot play with its autoplay command";
    return false;
  }
  if (o.monkey && o.script) {
    // Names the spelling that was used last, which is the one monkeyFast reflects.
    error = (o.monkeyFast ? std::string("--monkey-fast") : std::string("--monkey")) +
            " plays in the window; a script lets the monkey play with its monkey command";
    return false;
  }
  // Both would press the same pointer in the same session, each going by its own idea of what is
  // held.
  if (o.monkey && o.autoplay) {
    error = "--autoplay and --monkey are two players for one window: choose one";
    return false;
  }
  return true;
}

}  // namespace game
