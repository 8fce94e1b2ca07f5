// A playable level: one engine for all eight, driven by the level's table and
// its scene's table (levels k and k + 4 share scene k).
//
// The level is a clip built from the symbol "level<N>": frame 1 "play" (every
// stage is played there), frame 2 "try" (a pass-through that resets a stage),
// and in scenes 2-4 a third frame that behaves like "try". The placed clips of
// the scene (couple, onlookers, peekers, indicator, HUD, panels) come from the
// symbol by instance name. The stage state lives in public fields under the
// names the rest of the game (and the console) uses; the shell's slots of this
// level are reached through score(), playSeconds() and playTimer().
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/shell.h"
#include "level/tables.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace level {

class Level : public rt::Clip, public rt::HasFields {
 public:
  explicit Level(int number);

  const int number;          // 1..8
  const LevelTable& table;   // this level's tuning
  const SceneTable& scene;   // this level's scene rules

  // Stage state.
  int levels = 1;       // the stage, 1..4; 5 once the fourth is complete
  int level_inc = 1;    // completed stages + 1
  double loaderFrame = 0;  // kiss meter level, meter frames
  double lifeCnt = 0;      // lives lost in this attempt, 0..3
  double timerCnt = 0;     // countdown seconds left
  bool endVar = false;     // a failure of this stage is under way
  bool pauseVar = false;   // paused
  bool caughtVar = false;   // left onlooker's catch flag
  bool caughtVar1 = false;  // right onlooker's catch flag
  bool caughtVar2 = false;  // peekers' catch flag (scenes 2-4)
  rt::TimerId timeId = 0;   // countdown interval
  rt::TimerId setId = 0;    // peeker interval
  bool initVar = false, initVari = false;
  bool panvar = false, panvar1 = false, panvar2 = false;
  double Lcharwait = std::numeric_limits<double>::quiet_NaN();  // ms; unset until a stage starts
  double Rcharwait = std::numeric_limits<double>::quiet_NaN();
  double ranCnt = 0;             // position in the peeker order
  std::vector<int> genArray;     // this stage's peeker order
  std::vector<std::optional<int>> ranarr{std::nullopt, 1, 2};  // side coin
  bool LcharSelectVar = false, RcharSelectVar = false;         // look flags
  bool baloonVar = false;                                       // scene 2: the balloon has flown

  // Tuning tables, stage-indexed with an empty entry 0 (sequences from 0).
  std::vector<std::optional<StageRow>> levelArray;
  std::vector<std::optional<WaitRow>> gameDetails;
  std::vector<std::optional<double>> charturnArray, charturnArray1;
  std::vector<int> rightCharArray1, rightCharArray2, rightCharArray3;
  std::vector<int> leftCharArray1, leftCharArray2, leftCharArray3;

  // Fills the tuning tables; filling them again changes nothing.
  void fillTables();
  // The row of the current stage.
  const StageRow& stageRow() const;
  const WaitRow& waitRow() const;

  // The shell and this level's slots on it.
  app::Shell* shell() const;
  double& score() const;
  int& playSeconds() const;
  rt::TimerId& playTimer() const;

 private:
  void registerFields();
};

// Registers "level1" ... "level8".
void registerLevelClasses(rt::Runtime& runtime);

}  // namespace level
