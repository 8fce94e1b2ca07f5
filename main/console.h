// The scripted console: runs the real game headless, driven line by line.
//
// One command a line; blank lines and lines starting with '#' are ignored.
// Queries (get, items, texts, log) print exactly one line of JSON on standard output and
// nothing else goes there. A bad command, an unknown name, an item that cannot
// be pressed or an argument out of its range prints {"error":"..."} and changes
// nothing (a `get` still prints its line, with null for the unknown name); the
// script goes on and the run ends with status 1. The clock moves only by
// `wait` and `ticks`, at most a day of game time a line. A line is at most
// kMaxLineBytes long: a longer one is refused with one error line and read no
// further than its end, so that no input, however long its lines (or one
// line that never ends), holds more than that in memory.
//
// Commands: wait MS | ticks N | press PATH | release | click PATH | over PATH |
// out PATH | pressat X Y | releaseat X Y | get NAME... | items | texts | set NAME VALUE |
// rand R... | activate | deactivate | resize W H | ad-ready | loading P | log |
// relaunch | screenshot FILE | autoplay LEVELS [SKILL [SEED]] | quit. PATH and
// NAME: see main/console_names.h.
// Records and soaks (console_replay.cpp): moveat X Y | seed N |
// ad-auto-ready MS | pixel-ratio R | store-set KEY VALUE | digest [text] | expect-digest N HEX |
// invariants on|off | monkey SEED EVENTS [FILE].
//
// `autoplay` lets the autoplay bot (main/bot.h) play on from wherever the game
// is, tick by tick on the one clock, until it has completed LEVELS (N, N-M, a
// comma list, or climb), gave up or used an hour of game time per level (a
// climb: one hour); SKILL is good (the default), average or MS/CHANCE, SEED
// seeds the bot's own draws (default 1). It prints one line: the levels
// completed, why it stopped, the game time it took and every stage attempt.
//
// Each command is a row of one table (console_commands.cpp): its verb, the
// number of words it takes and one small function that checks their values
// and acts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "main/console_names.h"
#include "main/session.h"

namespace game {

// Whether writing `target` would write over the progress record `record` or a
// file the store keeps beside it, however the path reaches them.
bool writesOverProgress(const std::filesystem::path& record, const std::filesystem::path& target);

class Invariants;
class Recorder;
class Screenshotter;

class Console {
 public:
  // The longest step of the clock a `wait` or `ticks` line may ask for: a day
  // of game time (ms, ticks). Headless, a day runs in under half a minute.
  static constexpr double kMaxWaitMs = 24.0 * 60 * 60 * 1000;
  static constexpr std::int64_t kMaxTicks = std::int64_t{24} * 60 * 60 * rt::kFrameRate;
  // The longest line of a script, in bytes, its newline not counted (64 KiB).
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  Console(SessionOptions options, std::ostream& out, std::ostream& diag);
  // A console over a session that runs elsewhere (the page's game, whose own
  // loop also moves the clock). `relaunch` closes it and returns the next one.
  Console(Session& live, std::function<Session&()> relaunch, std::ostream& out,
          std::ostream& diag);
  ~Console();
  // Runs a whole script; returns the exit status (0, or 1 after any error,
  // a failure to read the script included).
  int run(std::istream& in);
  // Runs the lines of `in` until its end or a quit; false after a quit.
  bool lines(std::istream& in);
  // Runs one line (a line longer than kMaxLineBytes is refused); false once
  // the script should end (quit).
  bool line(const std::string& text);
  bool failed() const { return failed_; }
  Session& session() { return *session_; }
  // Records what this console applies itself (set, rand, ad-ready, loading,
  // relaunch) into `recorder` (null: nothing), which must outlive it or be
  // unset first; the stage's events are the recorder's own.
  void setRecorder(Recorder* recorder) { recorder_ = recorder; }

 private:
  using Args = std::vector<std::string>;  // the words after the verb
  // One command. `run` gets between minArgs and maxArgs words (checked before)
  // and returns false when the script should end.
  struct Command {
    std::string_view verb;
    std::size_t minArgs, maxArgs;
    std::string_view takes;  // the words it takes, for the message of a wrong count
    bool (Console::*run)(const Args&);
  };
  // The command of a verb, or null (the table is in console_commands.cpp).
  static const Command* command(std::string_view verb);

  // The commands, one each.
  bool wait(const Args&);
  bool ticks(const Args&);
  bool pointer(const Args&, std::string_view verb);
  bool press(const Args& a) { return pointer(a, "press"); }
  bool click(const Args& a) { return pointer(a, "click"); }
  bool over(const Args& a) { return pointer(a, "over"); }
  bool out(const Args& a) { return pointer(a, "out"); }
  bool release(const Args&);
  bool pointerAt(const Args&, bool down);  // at design units
  bool pressAt(const Args& a) { return pointerAt(a, true); }
  bool releaseAt(const Args& a) { return pointerAt(a, false); }
  bool get(const Args&);
  bool items(const Args&);
  bool texts(const Args&);
  bool set(const Args&);
  bool rand(const Args&);
  bool activate(const Args&);
  bool deactivate(const Args&);
  bool resize(const Args&);
  bool adReady(const Args&);
  bool loading(const Args&);
  bool log(const Args&);
  bool relaunch(const Args&);
  bool screenshot(const Args&);
  bool autoplay(const Args&);
  bool quit(const Args&);
  // console_replay.cpp
  bool moveAt(const Args&);
  bool seed(const Args&);
  bool adAutoReady(const Args&);
  bool pixelRatio(const Args&);
  bool storeSet(const Args&);
  bool digest(const Args&);
  bool expectDigest(const Args&);
  bool invariants(const Args&);
  bool monkey(const Args&);
  // After a line: the invariants, when they are on; false stops the script.
  bool checkInvariants();
  // Tells the recorder, if any, of an event this console applied itself.
  void told(const std::string& line);

  // Checks of one word; each prints the error when the word does not fit.
  bool number(const std::string& word, double& v);
  bool inRange(const std::string& word, double lo, double hi, std::string_view what, double& v);

  // Prints {"error":...} and marks the run as failed; returns true (go on).
  bool error(const std::string& message);
  bool lineTooLong();
  ConsoleNames names() { return ConsoleNames(*session_); }
  void startSession();

  SessionOptions options_;
  std::ostream& out_;
  std::ostream& diag_;
  std::unique_ptr<Session> owned_;         // the session the console built, if it did
  Session* session_ = nullptr;             // the session commands act on
  std::function<Session&()> relaunch_;     // set for a session that runs elsewhere
  std::unique_ptr<Screenshotter> shots_;
  double loadedShare_ = 1.0;  // what `loading` set: the share of content loaded, 0..1
  bool failed_ = false;
  std::uint64_t lineNumber_ = 0;            // lines read so far (the current one included)
  Recorder* recorder_ = nullptr;            // records the events applied here (null: none)
  std::unique_ptr<Invariants> invariants_;  // checked after every line while set
  std::uint64_t checkedLines_ = 0;          // lines checked since the invariants were turned on
  std::uint64_t checkFrom_ = 0;             // the first line number they are checked after
  // The monkey's run while it goes: its seed, its lines and where they are
  // written when an invariant breaks (null script: no monkey runs).
  std::string* monkeyScript_ = nullptr;
  std::string monkeySeed_, monkeyFile_;
  // A replay's checkpoints: the first that differed is reported, once.
  bool diverged_ = false;
  std::string agreed_ = "its start";  // where the replay last agreed with the record
};

}  // namespace game
