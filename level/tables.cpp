#include "level/tables.h"

#include <stdexcept>

namespace level {

namespace {

using Rows = std::array<std::optional<StageRow>, kStages + 1>;
using Waits = std::array<std::optional<WaitRow>, kStages + 1>;

// levelTime and loadInc for stages 1..4; peekers 2, 2, 3, 3 in scenes 2-4.
Rows rows(std::array<double, 4> time, std::array<double, 4> inc, bool peekers) {
  static constexpr int kMen[4] = {2, 2, 3, 3};
  Rows r;
  for (int s = 0; s < 4; ++s) {
    StageRow row;
    if (peekers) row.manCnt = kMen[s];
    row.loadInc = inc[s];
    row.levelTime = time[s];
    r[s + 1] = row;
  }
  return r;
}

Waits waits(std::array<WaitRow, 4> w) {
  Waits out;
  for (int s = 0; s < 4; ++s) out[s + 1] = w[s];
  return out;
}

const Waits kWaitsLevel1 = waits({{{3000, 12000}, {3000, 12000}, {3000, 12000}, {21000, 15000}}});
const Waits kWaitsLevel5 = waits({{{1000, 4000}, {1000, 4000}, {1000, 4000}, {7000, 5000}}});
const Waits kWaitsEasy = waits({{{2000, 24000}, {2000, 18000}, {2000, 8000}, {14000, 10000}}});
const Waits kWaitsHard = waits({{{1000, 12000}, {1000, 9000}, {1000, 4000}, {7000, 5000}}});

const std::array<double, 4> kHardTime = {60, 80, 90, 110};
const std::array<double, 4> kHardInc = {0.16, 0.15, 0.14, 0.14};

const std::array<LevelTable, 8> kLevels = {{
    {1, 1, false, 0, "inFun", "select_page",
     rows({80, 100, 110, 130}, {0.19, 0.19, 0.18, 0.18}, false), kWaitsLevel1, 4000, 2000},
    {2, 2, false, 2, "inFun", "select_page",
     rows({90, 110, 130, 140}, {0.19, 0.18, 0.17, 0.17}, true), kWaitsEasy, 4000, 2000},
    {3, 3, false, 4, "inFun", "select_page",
     rows({80, 90, 100, 130}, {0.18, 0.18, 0.17, 0.17}, true), kWaitsEasy, 4000, 2000},
    {4, 4, false, 6, "inFun", "select_page",
     rows({80, 90, 100, 120}, {0.19, 0.18, 0.17, 0.17}, true), kWaitsEasy, 4000, 2000},
    {5, 1, true, 1, "inFun1", "select_page1",
     rows({60, 80, 90, 110}, {0.16, 0.16, 0.15, 0.14}, false), kWaitsLevel5, 2000, 1000},
    {6, 2, true, 3, "inFun1", "select_page1", rows(kHardTime, kHardInc, true), kWaitsHard, 2000,
     1000},
    {7, 3, true, 5, "inFun1", "select_page1", rows(kHardTime, kHardInc, true), kWaitsHard, 2000,
     1000},
    {8, 4, true, 7, "inFun1", "gameEnds", rows(kHardTime, kHardInc, true), kWaitsHard, 2000, 1000},
}};

using Turns = std::array<std::optional<double>, 5>;

using enum Sides;
using enum StepRule;
constexpr std::array<Sides, 5> kSidesParkStages{None, OneSide, BothSides, BothSides, BothSides};
constexpr std::array<Sides, 5> kSidesPeekerScenes{None, None, OneSide, None, OneSide};
constexpr std::array<StepRule, 5> kHomeNoPark{InViewOnly, InViewOnly, AllSteps, AllSteps, AllSteps};
constexpr std::array<StepRule, 5> kHomeNoInView{InViewOnly, InViewOnly, InViewOnly, InViewOnly, InViewOnly};

const std::array<SceneTable, 4> kScenes = {{
    {1, 4, Turns{std::nullopt, 1120, 800, 400, 240}, Turns{std::nullopt, 50, 410, 810, 1046},
     {-350, 1520}, {1520, -350}, 4, 4, 3, false, 2,
     100, false, false, false, false, kSidesParkStages, AllSteps, kHomeNoPark},
    {2, 3, Turns{std::nullopt, 1040, 440, 400, std::nullopt},
     Turns{std::nullopt, 50, 170, 730, std::nullopt}, {-350, 1600}, {1600, -350}, 4, 10, 1, true,
     3, 120, true, true, true, true, kSidesPeekerScenes, InViewOnly, kHomeNoInView},
    {3, 4, Turns{std::nullopt, 640, 600, 560, 520}, Turns{std::nullopt, 610, 650, 690, 730},
     {-430, 1600}, {1600, -430}, 4, 4, 1, true, 3,
     100, true, true, true, true, kSidesPeekerScenes, AllSteps, kHomeNoInView},
    {4, 4, Turns{std::nullopt, 332, 332, 332, 332}, Turns{std::nullopt, 194, 194, 194, 194},
     {-350, 1600}, {1600, -350}, 4, 4, 1, true, 3,
     100, true, true, true, true, kSidesPeekerScenes, AllSteps, kHomeNoInView},
}};

const Sequences kSceneOne = {
    {1, 2, 1}, {1, 2, 3}, {1, 3, 2, 1}, {2, 1, 2}, {3, 1, 2}, {3, 1, 2, 1},
};

}  // namespace

const SceneTable& sceneTable(int scene) {
  if (scene < 1 || scene > 4) throw std::out_of_range("scene");
  return kScenes[static_cast<std::size_t>(scene - 1)];
}

const LevelTable& levelTable(int level) {
  if (level < 1 || level > 8) throw std::out_of_range("level");
  return kLevels[static_cast<std::size_t>(level - 1)];
}

const Sequences& sceneOneSequences() { return kSceneOne; }

}  // namespace level
