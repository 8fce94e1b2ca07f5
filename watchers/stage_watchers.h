// The watchers of a running level: the onlookers that cross the scene (two
// sides, each with its choice of a crossing, its per-tick step and its tap)
// and, in scenes 2-4, the peekers announced by the indicator.
//
// A side's crossing: the choice picks the onlooker (by the stage's order where
// the scene has one, else the side's onlooker 1) and a turn point, and sets
// the side in view after the side's wait. The step moves the onlooker 4 units a
// tick (10 while a scene-2 onlooker hurries off), shows its turn frame on the
// tick it stands exactly on the turn point, takes the look its turn clip
// reports (catch flag set, `hit` made pressable) and, at the far limit, puts
// it back at its re-entry place: a one-side stage hands over to the other
// side, any other stage chooses the same side's next crossing at once.
//
// Peekers: the interval announces the next peeker of the stage's order (the
// indicator plays at its spot); the indicator's last frame shows the peeker if
// it is idle and sets the peeker catch flag; a press sends it away, clears the
// flag and arms the interval again with a random period of 6-13 units.
//
// State that the level shares is in level::WatchState; the state of the
// sides is here, with its console names (fields.cpp) added through the port.
// Onlookers are found by instance name on the level at each use, so that a
// stage's rebuilt items are the ones moved; before a side's first choice its
// onlooker is a placeholder clip that is never shown.
//
// The pass through "try" builds every peeker idle, so a peeker flag that an
// announce run set after the stage's clear-down is cleared there: a watcher
// that no longer shows cannot catch the couple, and could not be tapped.
//
// What the player sees of a side's catch flag: while it is set, a small "!"
// over the side's onlooker and, while that onlooker is out of the picture, a
// marker at the edge it comes back from (`Redge_mc` at the right edge for the
// right side, `Ledge_mc` at the left), showing that onlooker's face. They follow
// the flag and the onlooker's place at every step, tap, hold and clear-down;
// they change nothing of the rules.
//
// Decided here: an onlooker whose side was left unbound by a resume that binds
// only the sides in view (it was still waiting out its entry delay) has its
// step bound when the delay ends, if the stage still runs and is not held.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "level/watch.h"
#include "runtime/event.h"
#include "watchers/tables.h"

namespace watchers {

class StageWatchers : public level::Watchers {
 public:
  explicit StageWatchers(level::WatchPort& port);
  ~StageWatchers() override;

  void start() override;      // peeker interval, then the onlookers by the stage's side rule
  void stopSteps() override;  // unbinds both steps (a hold, or the clear-down)
  void resumeSteps(level::Resume why) override;  // binds both, or the sides in view, by scene
  void freeze() override;     // walk / turn / sent-away to their held frames
  void unfreeze() override;   // held frames back (and a flown balloon stays hidden)
  void clearDown() override;  // no step wanted, no cue up; the orders restarted by the scene's rule
  void stageRebuilt() override;  // every peeker is idle again: no peeker flag left set

  // The indicator's announce run has ended: show the announced peeker.
  void showAnnouncedPeeker();

  // The watchers of the level whose port this is (null if it has none of these).
  static StageWatchers* of(const level::WatchPort& port);

 private:
  // fields.cpp: the console's names for the state below.
  void registerFields();

  // One side's crossing state.
  struct Side {
    bool right;                // the right side walks leftwards from its re-entry place
    std::string onlookerName;  // instance name of its current onlooker; empty: the placeholder
    double turnPoint = std::numeric_limits<double>::quiet_NaN();  // x where it turns (unset: NaN)
    bool inView = false;       // the step moves the onlooker only while set
    int orderPosition = 0;     // position in the stage's onlooker order (where the scene has one)
    bool hurrying = false;     // sent away and hurrying off (where the scene's onlookers hurry)
    bool stepBound = false;    // its step is bound to the display root's tick
    bool stepWanted = false;   // the stage start or a hand-over gave this side its step
    std::shared_ptr<rt::Clip> placeholder;  // the onlooker before the first choice
  };

  Side& other(const Side& s) { return s.right ? left_ : right_; }
  bool& lookReported(const Side& s);  // the side's look flag in the shared state
  bool& watching(const Side& s);      // the side's catch flag in the shared state
  const level::Lane& lane(const Side& s) const;  // the side's lane in the scene's table
  rt::DisplayObject* onlooker(Side& s);  // the current onlooker (or the placeholder)
  rt::Handler stepHandler(Side& s);      // step(s), as bound to the display root's tick
  rt::Handler tapHandler(Side& s);       // tap(s), as bound to an onlooker's `hit`
  void bindStep(Side& s);
  void unbindStep(Side& s);
  // Runs `fn` after `ms` milliseconds while the level lives.
  void later(double ms, std::function<void()> fn);

  void choose(Side& s);    // the choice of the side's next crossing
  void step(Side& s);      // the side's per-tick step
  void handOver(Side& s);  // a one-side stage: the other side sets off
  void tap(Side& s);       // a press on the side's onlooker
  void freeze(Side& s);    // its onlooker's held frame
  void unfreeze(Side& s);  // and back
  void showCues(Side& s);  // the small "!" and the edge marker, from the flag and the place

  void announce();                    // the peeker interval's run
  void pressPeeker();                 // a press on a shown peeker
  rt::Handler peekerHandler();        // pressPeeker, as bound to a peeker's `hit`
  void armPeekerInterval(double ms);  // the interval every `ms` ms, replacing the one held
  rt::Clip* peeker(int number) const;  // man1..man3 (null for another number)

  level::WatchPort& port_;          // the level's side of the contract
  const WatcherRows& rows_;         // the scene's watcher rows
  Side right_{true}, left_{false};  // the two sides' crossings
  int shownPeeker_ = 0;  // number of the peeker shown last; a press acts on it
  bool held_ = false;    // the steps were unbound by a hold and not bound again since
};

// Makes the watchers of a level (the factory that start-up installs).
std::unique_ptr<level::Watchers> makeStageWatchers(level::WatchPort& port);

// Registers the watcher clip classes and makes every level use these watchers.
void install(rt::Runtime& runtime);

}  // namespace watchers
