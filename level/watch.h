// The whole contract between a level and its watchers (the onlookers, the
// peekers and their clips, which live in watchers/ above this folder).
//
// The level owns the state that both sides read and write (WatchState: the
// catch and look flags, the peeker interval and order, the side coin, the
// onlooker waits, the balloon flag) and calls a Watchers object at the game's
// set moments: the watchers' start, the hold and release of the onlookers,
// the clear-down, the retry and the rebuilt stage. A watcher changes its level
// only through WatchState and WatchPort. No file of level/ includes watchers/:
// the watchers register a factory once at start-up, and a level with no
// factory has watchers that do nothing.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/tables.h"
#include "runtime/clip.h"
#include "runtime/fields.h"
#include "runtime/scheduler.h"

namespace rt {
class Runtime;
}

namespace level {

// State shared by a level and its watchers. The three catch flags say that a
// watcher is watching the couple: a kiss while one is set is caught. An
// onlooker's flag is set when its look is taken and stays set after the look
// has ended, until a tap on it, the stage's advance or the clear-down.
struct WatchState {
  bool leftWatching = false;       // the left side's onlooker is watching (its catch flag)
  bool rightWatching = false;      // the right side's onlooker is watching
  bool peekerWatching = false;     // a shown peeker is watching (scenes with peekers)
  bool leftLookReported = false;   // the left turn clip has reported a look, not yet taken
  bool rightLookReported = false;  // the same for the right side
  rt::TimerId peekerInterval = 0;  // the peeker announcer's repeating timer (0: none)
  double peekerPosition = 0;       // position in peekerOrder of the next peeker to show
  std::vector<int> peekerOrder;    // this stage's order of peekers (numbers 1..kPeekers)
  // The side coin: a permutation of 1..2 whose second entry picks the side of
  // a one-side stage (1 right, 2 left); before the first draw, an empty entry, 1, 2.
  std::vector<std::optional<int>> sideCoin{std::nullopt, 1, 2};
  // This stage's onlooker waits, ms (unset: NaN).
  double leftWaitMs = std::numeric_limits<double>::quiet_NaN();   // the left side's
  double rightWaitMs = std::numeric_limits<double>::quiet_NaN();  // the right side's
  bool balloonFlown = false;  // scene 2: the balloon of a sent-away passer-by has flown

  // Is a watcher watching the couple? (Peekers count only in scenes with peekers.)
  bool anyoneWatching(bool withPeekers) const {
    return leftWatching || rightWatching || (withPeekers && peekerWatching);
  }
  // Clears the catch flags (the peekers' too where they exist) and the look flags.
  void clearFlags(bool withPeekers) {
    leftWatching = rightWatching = false;
    if (withPeekers) peekerWatching = false;
    leftLookReported = rightLookReported = false;
  }
};

// Why the onlookers' steps are bound again.
enum class Resume {
  FromPause,  // the resume button (or the pause button a second time)
  FromHome,   // the home confirmation's "no"
};

// What the level tells its watchers. Every entry point may be called at any
// moment of a stage, any number of times.
class Watchers {
 public:
  virtual ~Watchers() = default;
  // The watchers' start of a stage, after the couple and the clocks: the
  // peeker interval and the onlookers by the stage's side rule.
  virtual void start() {}
  // Unbinds both onlookers' per-frame steps.
  virtual void stopSteps() {}
  // Binds the onlookers' steps again by the scene's rule for `why`.
  virtual void resumeSteps(Resume why) { (void)why; }
  // Holds the current onlookers' pictures still, and brings them back.
  virtual void freeze() {}
  virtual void unfreeze() {}
  // The watchers' part of the stage clear-down (their flags are cleared by
  // the level, the peeker interval cancelled by it).
  virtual void clearDown() {}
  // The retry of a failed stage, before its clear-down.
  virtual void retry() {}
  // The pass through "try" rebuilt the stage's items (watchers included).
  virtual void stageRebuilt() {}
};

// What a watcher may read of its level, and ask of it.
class WatchPort {
 public:
  virtual ~WatchPort() = default;
  virtual WatchState& state() = 0;                     // the shared state
  virtual rt::Clip& clip() = 0;                        // the level's clip (its watchers by name)
  virtual const LevelTable& levelRules() const = 0;    // the level's tuning
  virtual const SceneTable& sceneRules() const = 0;    // the rules of the level's scene
  virtual int stage() const = 0;                       // the stage, 1..4 (5: the level complete)
  virtual const StageTuning& stageTuning() const = 0;  // tuning of the current stage
  virtual bool onPlayFrame() const = 0;                // the level shows its "play" frame
  virtual bool pauseOverlayShown() const = 0;          // the pause overlay is visible
  virtual bool paused() const = 0;                     // the pause flag
  // Adds a console name for a watcher's own state.
  virtual void addField(std::string name, rt::FieldRef ref) = 0;
};

using WatchersFactory = std::function<std::unique_ptr<Watchers>(WatchPort&)>;
// Installed once at start-up by the watchers; levels made afterwards use it.
void installWatchers(WatchersFactory factory);
// The same for the levels of one runtime only; an empty factory gives them
// watchers that do nothing (a test that drives the catch flags itself).
void installWatchers(rt::Runtime& runtime, WatchersFactory factory);

// The watch port of the shell's running level, or null (for the clips that
// reach the running level rather than their holder).
WatchPort* runningWatchPort(rt::Runtime& runtime);

}  // namespace level
