// Tuning tables of the eight levels: one scene table per scene (the rules a
// level shares with its difficult twin, and every rule in which the scenes
// differ) and one level table per level (stage tuning, onlooker waits, peeker
// timing, shell slot and return screen). Per-stage columns are indexed from
// 0: stage s is entry s - 1 (stageIndex). The console prints the tables in
// their own shape (level/fields.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "art/screens.h"

namespace level {

inline constexpr int kStages = 4;   // stages of a level
inline constexpr int kPeekers = 3;  // man1..man3 (the scenes with peekers)

// The entry of a per-stage column for `stage` (stages past 4 read stage 4).
constexpr std::size_t stageIndex(int stage) {
  return static_cast<std::size_t>(std::clamp(stage, 1, kStages) - 1);
}

// One stage's tuning.
struct StageTuning {
  std::optional<int> peekers;  // peekers in the stage's order (none in a scene without peekers)
  double reannounceSpreadUnits = 7;  // spread of the wait before the next announcement, units
  double reannounceBaseUnits = 6;    // base of that wait, units (a press on a peeker starts it)
  double meterPerTick = 0;           // meter frames gained per tick of kissing
  double countdownSeconds = 0;       // the stage's countdown, s
};

// One stage's onlooker waits: from a side's choice of a crossing until its
// onlooker sets off, ms.
struct OnlookerWaits {
  double leftMs = 0;   // the left side's wait, ms
  double rightMs = 0;  // the right side's wait, ms
};

// A side's lane across the scene, in x design units.
struct Lane {
  double farLimit;  // the side leaves at this x (right: x <= it; left: x >= it)
  double reEntry;   // where the side's onlooker starts each crossing
};

// Which onlookers walk in a stage.
enum class Sides { None, OneSide, BothSides };
// Which onlookers' steps are bound again when a held stage goes on.
enum class StepRule { AllSteps, InViewOnly };

struct SceneTable {
  int number;       // 1..4
  int levelFrames;  // the level clip's frames: "play", "try" (and a third that acts like "try")
  bool hasPeekers;  // man1..man3 and the indicator take part

  // The onlookers.
  Lane right, left;  // the right side walks leftwards, the left side rightwards
  double step;       // units per tick
  double hurryStep;  // units per tick of an onlooker sent away (== step: none hurries)
  std::vector<double> rightTurns;  // x of each turn point of the right side (a crossing draws one)
  std::vector<double> leftTurns;   // the same for the left side, as many entries
  // Which of a side's onlookers (Rchar_mc<k> / Lchar_mc<k>) sets off at each
  // crossing of a stage, cycled; an empty order means onlooker 1 every time.
  std::array<std::vector<int>, kStages> rightOrders, leftOrders;
  std::array<Sides, kStages> onlookerSides;    // onlookers of each stage
  StepRule pauseResume;                        // steps bound again by the resume button
  std::array<StepRule, kStages> homeNoResume;  // steps bound again by the home "no", per stage
  bool clearDownResetsOrders;  // the clear-down puts both sides back at the start of their orders

  // Differences of the level's own rules.
  double completionDelayMs;  // from the full meter to the stage's completion, ms
  bool timeUpBanner;         // a time-up shows its banner first (else the time-up face at once)
  bool coinAtStageStart;  // the side coin is drawn by the stage start (else by the watchers' start)
  bool playFrameBindsMute;         // the "play" frame binds the mute button too
  bool blockerHiddenAtStageStart;  // the stage start hides the input blocker at once
};

struct LevelTable {
  int number;                    // 1..8
  int scene;                     // 1..4
  bool difficult;                // levels 5..8
  int slot;                      // the shell's slot suffix: easy 0, 2, 4, 6; difficult 1, 3, 5, 7
  screens::Screen afterScreen;   // the shell's screen once the level is complete
  std::array<StageTuning, kStages> stages;   // stage s at s - 1
  std::array<OnlookerWaits, kStages> waits;  // stage s at s - 1
  double firstPeekerMs;  // the watchers' start -> a stage's first announcement, ms
  double peekerUnitMs;   // the unit of the wait before a later announcement, ms
};

const SceneTable& sceneTable(int scene);  // 1..4
const LevelTable& levelTable(int level);  // 1..8

}  // namespace level
