// The record of a session (`--record FILE`): a console script that replays
// it headless (`--script FILE`) to the same state.
//
// It holds the session's settings, then every input and platform event at
// the clock's time it was applied, nothing else:
//   # stolen-kisses record 1 ...     comments: what made it
//   seed N                           the random source's seed
//   ad-auto-ready MS                 the advert client's ready delay (-1: off)
//   pixel-ratio R                    device pixels per point, when not 1
//   loading P                        the loaded share the game read, percent
//   expect-digest 0 HEX              the state before the first event
//   wait MS                          the clock's step to the next event (exact:
//                                    MS * 30 is a whole number of clock units)
//   pressat X Y | releaseat X Y | moveat X Y   the pointer, at design units
//   activate | deactivate | resize W H         the lifecycle and the screen
//   set ... | rand ... | ad-ready | relaunch   what a script did itself
//   expect-digest N HEX              the state digest after event N
//   digest                           the last line: prints the final digest
// A checkpoint follows every event but pointer moves, which get one when a
// second of game time has passed since the last, so a replay that goes another
// way says at which event it first differs. The lines are the console's own
// verbs: a record is a script like any other, and can be edited as one.
//
// The recorder hangs on the display root (rt::Stage::onInput), where every
// input and platform event of the window, the page and the console arrives,
// so it sees them in the order and at the clock time they were applied.
// Events that are no stage input (a script's set, rand, ad-ready, loading,
// relaunch) are told by whoever applies them (event()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "main/session.h"

namespace game {

class Recorder {
 public:
  explicit Recorder(std::ostream& out);
  // Lets go of the session's display root: a recorder goes before its
  // session, or is ended first.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Starts on a session: its settings and the first checkpoint. `what` goes
  // into the heading comment.
  void begin(Session& session, const std::string& what);
  // A relaunch: relaunching() before the session closes (the time it ran
  // since the last event counts: closing saves its play time), relaunched()
  // once `session` has started in its place.
  void relaunching();
  void relaunched(Session& session);
  // A host's hook on each new session it starts (the page's): the first
  // begins the record and latches the loaded share, each later one is a
  // relaunch (relaunching() went before).
  void follow(Session& session, const std::string& what);
  // An event the console applied itself, as its script line ("rand 0.5").
  void event(const std::string& line);
  // From now on the game reads the loaded share from the record: the real
  // share is read once a frame by sample() (before the frame's clock step),
  // and each change is recorded as a `loading` line.
  void latchLoading();
  void sample();
  // The last lines (the time since the last event, a checkpoint, `digest`);
  // returns the final digest. Nothing is recorded after it.
  std::string end();
  // The lines end() would write now, without ending the record (a page
  // hands out its record while it goes on).
  std::string tail();

  std::uint64_t events() const { return events_; }

 private:
  void attach(Session& session);
  void settings();
  void input(rt::Stage::Input what, double a, double b);
  std::string waitsUntilNow() const;  // the wait lines from the last line to now
  void waitUntilNow();
  void line(const std::string& text);
  void checkpoint();

  std::ostream& out_;
  Session* session_ = nullptr;
  rt::Time written_ = 0;         // the clock's time of the last line
  rt::Time lastCheckpoint_ = 0;  // the clock's time of the last checkpoint
  std::uint64_t events_ = 0;     // events written so far
  bool ended_ = false;
  bool began_ = false;                 // follow() has begun the record
  bool latched_ = false;               // the loaded share comes from here
  std::function<double()> realShare_;  // the session's own loaded share
  double share_ = 0;                   // the share the game reads now
};

// A record written to a file: the window's and a script run's --record.
class RecordFile {
 public:
  // Starts recording `session` into `path`; false, saying why, when the file
  // cannot be written or is (or lies beside) the progress record.
  bool open(const std::filesystem::path& path, Session& session, const std::string& what,
            std::string& why);
  Recorder* recorder() { return recorder_.get(); }
  // Ends the record and prints its final digest on `out` ({"digest":"..."}).
  void finish(std::ostream& out);

 private:
  std::ofstream file_;
  std::unique_ptr<Recorder> recorder_;  // goes before the file it writes
};

}  // namespace game
