// Tuning tables of the eight levels: one scene table per scene (layout rules
// shared by a level and its difficult twin) and one level table per level
// (stage tuning, onlooker waits, shell slot, unlock and return screen).
// Stage-indexed tables keep an empty placeholder at index 0; sequences start
// at index 0.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace level {

inline constexpr int kStages = 4;
inline constexpr int kPeekers = 3;            // man1..man3 (scenes 2-4)
inline constexpr int kOnlookersPerSide = 3;   // the most onlookers a side has (scene 1)

// One stage's row of `levelArray`.
struct StageRow {
  std::optional<int> manCnt;  // peekers in the stage's order (none in scene 1)
  double maxTime = 7;         // spread of the peeker re-announce delay, in units
  double charCnt = 6;         // base of that delay, in units
  double loadInc = 0;         // meter frames per tick of kissing
  double levelTime = 0;       // countdown seconds
};

// One stage's row of `gameDetails`.
struct WaitRow {
  double LTimedelay = 0, RTimedelay = 0;  // ms before the left / right onlooker sets off
};

struct Lane {
  double farLimit;   // the side leaves at this x (right: x <= it; left: x >= it)
  double reEntry;    // where the side's onlooker starts each crossing
};

// Which onlookers walk in a stage.
enum class Sides { None, OneSide, BothSides };
// Which onlookers' steps are bound again when a held stage goes on.
enum class StepRule { AllSteps, InViewOnly };

struct SceneTable {
  int scene;
  int turnCount;                                  // n: entries 1..n of the turn tables
  std::array<std::optional<double>, 5> charturnArray;   // right onlooker, [0] empty
  std::array<std::optional<double>, 5> charturnArray1;  // left onlooker, [0] empty
  Lane right, left;
  double step;      // units per tick
  double fastStep;  // while sent away (scene 2), else == step
  int onlookersPerSide;  // 3 in scene 1, else 1
  bool hasPeekers;
  int frames;            // 2 in scene 1 ("play", "try"), 3 in scenes 2-4
  // Differences of the level's rules between the scenes.
  double completionDelayMs;        // from the full meter to the stage's completion
  bool timeUpBanner;               // a time-up shows the banner first (else fail panel face 2 at once)
  bool coinAtStageStart;           // the side coin is drawn by the stage start (else by the watchers' start)
  bool playFrameBindsMute;         // the "play" frame binds the mute button too
  bool blockerHiddenAtStageStart;  // the stage start hides the input blocker at once
  std::array<Sides, kStages + 1> sides;      // onlookers of stages 1..4 ([0] unused)
  StepRule resume;                            // steps bound again by the resume
  std::array<StepRule, kStages + 1> homeNo;  // steps bound again by the home "no", per stage
};

struct LevelTable {
  int level;       // 1..8
  int scene;       // 1..4
  bool difficult;  // levels 5..8
  int slot;        // shell slot suffix: easy 0, 2, 4, 6; difficult 1, 3, 5, 7
  std::string_view unlock;       // "inFun" or "inFun1"
  std::string_view afterScreen;  // shell screen once the level is complete
  std::array<std::optional<StageRow>, kStages + 1> levelArray;  // [0] empty
  std::array<std::optional<WaitRow>, kStages + 1> gameDetails;  // [0] empty
  double firstPeekerMs;  // first announcement of a stage (scenes 2-4)
  double peekerUnitMs;   // unit of the re-announce delay (scenes 2-4)
};

const SceneTable& sceneTable(int scene);   // 1..4
const LevelTable& levelTable(int level);   // 1..8

// Scene 1 onlooker order per stage: which onlooker (1..kOnlookersPerSide) sets off next.
struct Sequences {
  std::vector<int> rightCharArray1, rightCharArray2, rightCharArray3;
  std::vector<int> leftCharArray1, leftCharArray2, leftCharArray3;
};
const Sequences& sceneOneSequences();

}  // namespace level
