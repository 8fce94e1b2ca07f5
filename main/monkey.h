// The monkey: a player that never tires. From one seed it makes an endless
// stream of console lines, each one event, chosen from what the game shows
// at that moment: presses on the items that take them (buttons, the couple,
// the watchers, the panels, the advert's close button, links), presses and
// moves anywhere, releases, holds of any length, waits and single ticks,
// activation and deactivation (alternating, as the platform sends them), the
// interstitial getting ready, and now and then a relaunch. Pause and resume,
// home with yes and no, mute and the links are buttons like the others.
//
// Most of the time it plays like a player who wants to win, so that the run
// reaches every stage: it presses a panel's next or try button when one
// stands, taps a watcher that is looking, and otherwise holds the couple
// until they are caught; the rest of the time it presses anything at all.
//
// It reads the game only through the display tree (what is shown, where,
// what listens to a press, the instance names) and the console's names; the
// events are console lines, so what it did is a script that does it again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "main/session.h"

namespace game {

class Console;
class Recorder;

class Monkey {
 public:
  explicit Monkey(std::uint64_t seed) : random_(seed) {}

  // The lines that set a run up: every level open (as saved progress, read
  // by a relaunch, unless the session has them open already) and the game's
  // random source on the monkey's seed.
  static std::vector<std::string> setUp(std::uint64_t seed, Session& session);
  // The next event as one console line.
  std::string next(Session& session);

 private:
  double uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_);
  }
  bool chance(double p) { return uniform(0, 1) < p; }
  std::string waitLine(bool holding);
  std::string press(Session& session);
  std::string pressOn(Session& session, rt::DisplayObject& item);
  std::string at(const char* verb, Session& session, double x, double y);

  std::mt19937_64 random_;
  bool down_ = false;      // the pointer is held
  bool onCouple_ = false;  // ... on the couple (a kiss)
  bool active_ = true;     // the app is in the foreground
};

// What a monkey's run went through, read after every event by the console's
// names: the relaunches, and per level (by class) how often it was entered,
// the stages won and failed and the times it was completed.
class MonkeyTally {
 public:
  void after(Session& session, const std::string& line);
  // "relaunches":N,"levels":{"level1":{"entered":..,"stagesWon":..,"stagesFailed":..,"completed":..},...}
  std::string json() const;

 private:
  struct Counts {
    std::uint64_t entered = 0, won = 0, failed = 0, completed = 0;
  };
  std::map<std::string, Counts> levels_;
  std::uint64_t relaunches_ = 0;
  std::string level_;                    // the running level's class ("": none)
  std::weak_ptr<const void> levelLife_;  // that level's life (a new visit is a new level)
  double stagesDone_ = 1;                // its `level_inc`
  bool failing_ = false;                 // its `endVar`
};

// The monkey playing a game that runs on its own clock (the window's): its
// events between two frames, its waits in that clock's time (or, `fast`,
// steps of the clock it takes itself, one event a frame), the invariants
// checked after every event, through a console over the running session
// (recorded into `recorder`, if any). A window cannot relaunch: the run's
// set-up writes the open levels for the next start, and later relaunches are
// left out.
class LiveMonkey {
 public:
  // events: how many to run before the run ends (0: no end). `lifecycle`, if
  // set, takes the activations and deactivations to the platform's own path
  // (the window's host, which also saves on going to the background).
  LiveMonkey(Session& session, std::uint64_t seed, std::uint64_t events, bool fast,
             std::ostream& out, std::ostream& diag, Recorder* recorder,
             std::function<void(bool active)> lifecycle = {});
  ~LiveMonkey();
  // Runs the events that are due; false once the run is over: all its events
  // ran, or an invariant broke (said on `out`, see broken()).
  bool step();
  bool broken() const { return broken_; }

 private:
  Session& session_;
  Monkey monkey_;
  std::function<void(bool)> lifecycle_;
  std::unique_ptr<Console> console_;
  std::vector<std::string> setUp_;  // the set-up's lines still to run
  rt::Time due_ = 0;                // the clock's time of the next event
  std::uint64_t left_;              // events still to run (0: no end)
  bool fast_;                       // waits are steps of the clock, taken at once
  bool ended_ = false, broken_ = false;
};

}  // namespace game
