/*
 * Holds the fixed numbers of the game and hands them out by 1-based level or scene number. Each
 * level row names its scene, so a caller takes levelTable(n) first and passes its `scene` to
 * sceneTable for the shared rules. Level n and level n + 4 play the same scene and differ in their
 * stage tuning, waits, peeker timing, slot and return screen. Both tables are filled once at
 * start-up and are constant afterwards, so the references returned stay valid while the program
 * runs.
 */
#include "level/tables.h"

#include <stdexcept>

namespace level {

namespace {

using Stages = std::array<StageTuning, kStages>;
using Waits = std::array<OnlookerWaits, kStages>;
using screens::Screen;

// The columns in which a level's stages differ, stage 1 first.
struct StageColumns {
  // Give all four values in each column: a shorter list compiles, and the missing stages get 0.
  std::array<double, kStages> countdownSeconds;
  std::array<double, kStages> meterPerTick;
  bool peekers;  // the stages have peekers: 2, 2, 3, 3 of them
};

Stages stages(const StageColumns& c) {
  constexpr int kPeekersOfStage[kStages] = {2, 2, 3, 3};
  Stages out;
  for (std::size_t s = 0; s < out.size(); ++s) {
    // Left unset without peekers. The flag has to agree with the scene's hasPeekers: if the scene
    // has peekers but the count is unset, Level::startStage reads it as 0 and draws from 1..0, an
    // empty order.
    if (c.peekers) out[s].peekers = kPeekersOfStage[s];
    out[s].meterPerTick = c.meterPerTick[s];
    out[s].countdownSeconds = c.countdownSeconds[s];
  }
  return out;
}

// Used by level 1 alone; the left side sets off first in stages 1 to 3, the right side in stage 4.
constexpr Waits kWaitsLevel1 = {{{.leftMs = 3000, .rightMs = 12000},
                                 {.leftMs = 3000, .rightMs = 12000},
                                 {.leftMs = 3000, .rightMs = 12000},
                                 {.leftMs = 21000, .rightMs = 15000}}};
// Each wait is a third of level 1's, for example 12000 / 3 = 4000 and 21000 / 3 = 7000.
constexpr Waits kWaitsLevel5 = {{{.leftMs = 1000, .rightMs = 4000},
                                 {.leftMs = 1000, .rightMs = 4000},
                                 {.leftMs = 1000, .rightMs = 4000},
                                 {.leftMs = 7000, .rightMs = 5000}}};
// Shared by levels 2 to 4, so a change here moves all three.
constexpr Waits kWaitsEasy = {{{.leftMs = 2000, .rightMs = 24000},
                               {.leftMs = 2000, .rightMs = 18000},
                               {.leftMs = 2000, .rightMs = 8000},
                               {.leftMs = 14000, .rightMs = 10000}}};
// Shared by levels 6 to 8, at half the easy waits: 24000 becomes 12000 and 14000 becomes 7000.
constexpr Waits kWaitsDifficult = {{{.leftMs = 1000, .rightMs = 12000},
                                    {.leftMs = 1000, .rightMs = 9000},
                                    {.leftMs = 1000, .rightMs = 4000},
                                    {.leftMs = 7000, .rightMs = 5000}}};

// Levels 6-8 share their stages.
const Stages kStagesDifficultPeekers = stages({.countdownSeconds = {60, 80, 90, 110},
                                               .meterPerTick = {0.16, 0.15, 0.14, 0.14},
                                               .peekers = true});

// Rows must stay in level order, because levelTable finds them by position and not by `number`.
// Easy level n has slot 2(n - 1) and difficult level n has 2(n - 5) + 1, so level 7 has slot 5.
// kStagesDifficultPeekers has to be defined above this table, since objects in one source file are
// initialised from top to bottom and the rows copy it.
const std::array<LevelTable, 8> kLevels = {{
    {.number = 1, .scene = 1, .difficult = false, .slot = 0, .afterScreen = Screen::EasySelect,
     .stages = stages({.countdownSeconds = {80, 100, 110, 130},
                       .meterPerTick = {0.19, 0.19, 0.18, 0.18},
                       .peekers = false}),
     .waits = kWaitsLevel1, .firstPeekerMs = 4000, .peekerUnitMs = 2000},
    {.number = 2, .scene = 2, .difficult = false, .slot = 2, .afterScreen = Screen::EasySelect,
     .stages = stages({.countdownSeconds = {90, 110, 130, 140},
                       .meterPerTick = {0.19, 0.18, 0.17, 0.17},
                       .peekers = true}),
     .waits = kWaitsEasy, .firstPeekerMs = 4000, .peekerUnitMs = 2000},
    {.number = 3, .scene = 3, .difficult = false, .slot = 4, .afterScreen = Screen::EasySelect,
     .stages = stages({.countdownSeconds = {80, 90, 100, 130},
                       .meterPerTick = {0.18, 0.18, 0.17, 0.17},
                       .peekers = true}),
     .waits = kWaitsEasy, .firstPeekerMs = 4000, .peekerUnitMs = 2000},
    {.number = 4, .scene = 4, .difficult = false, .slot = 6, .afterScreen = Screen::EasySelect,
     .stages = stages({.countdownSeconds = {80, 90, 100, 120},
                       .meterPerTick = {0.19, 0.18, 0.17, 0.17},
                       .peekers = true}),
     .waits = kWaitsEasy, .firstPeekerMs = 4000, .peekerUnitMs = 2000},
    {.number = 5, .scene = 1, .difficult = true, .slot = 1, .afterScreen = Screen::DifficultSelect,
     .stages = stages({.countdownSeconds = {60, 80, 90, 110},
                       .meterPerTick = {0.16, 0.16, 0.15, 0.14},
                       .peekers = false}),
     .waits = kWaitsLevel5, .firstPeekerMs = 2000, .peekerUnitMs = 1000},
    {.number = 6, .scene = 2, .difficult = true, .slot = 3, .afterScreen = Screen::DifficultSelect,
     .stages = kStagesDifficultPeekers, .waits = kWaitsDifficult, .firstPeekerMs = 2000,
     .peekerUnitMs = 1000},
    {.number = 7, .scene = 3, .difficult = true, .slot = 5, .afterScreen = Screen::DifficultSelect,
     .stages = kStagesDifficultPeekers, .waits = kWaitsDifficult, .firstPeekerMs = 2000,
     .peekerUnitMs = 1000},
    {.number = 8, .scene = 4, .difficult = true, .slot = 7, .afterScreen = Screen::End,
     .stages = kStagesDifficultPeekers, .waits = kWaitsDifficult, .firstPeekerMs = 2000,
     .peekerUnitMs = 1000},
}};

using enum Sides;
using enum StepRule;

// The scenes with peekers send one onlooker in their second and fourth stages.
constexpr std::array<Sides, kStages> kSidesPeekerScenes{None, OneSide, None, OneSide};
// Scenes 2 to 4 use this for the home "no", even where their resume button binds all steps again;
// scene 1 limits only its first stage this way.
constexpr std::array<StepRule, kStages> kHomeNoInViewOnly{InViewOnly, InViewOnly, InViewOnly,
                                                          InViewOnly};

// Rows are found by position, so keep them in scene order. A side's re-entry is the other side's
// far limit, as the two walk in opposite directions. Each turn point lies a whole number of 4-unit
// steps from its side's re-entry, so a walker at normal pace lands on it exactly: in scene 1, 1520
// - 1120 = 400, or 100 steps. Scene 1's stage 4 right order sends onlookers 1, 3, 2, 1 and then
// starts over.
const std::array<SceneTable, 4> kScenes = {{
    // The park: three onlookers a side and no peekers.
    {.number = 1, .levelFrames = 2, .hasPeekers = false,
     .right = {.farLimit = -350, .reEntry = 1520}, .left = {.farLimit = 1520, .reEntry = -350},
     .step = 4, .hurryStep = 4,
     .rightTurns = {1120, 800, 400, 240}, .leftTurns = {50, 410, 810, 1046},
     .rightOrders = {{{}, {1, 2, 1}, {1, 2, 3}, {1, 3, 2, 1}}},
     .leftOrders = {{{}, {2, 1, 2}, {3, 1, 2}, {3, 1, 2, 1}}},
     .onlookerSides = {OneSide, BothSides, BothSides, BothSides},
     .pauseResume = AllSteps, .homeNoResume = {InViewOnly, AllSteps, AllSteps, AllSteps},
     .clearDownResetsOrders = true,
     .completionDelayMs = 100, .timeUpBanner = false, .coinAtStageStart = false,
     .playFrameBindsMute = false, .blockerHiddenAtStageStart = false},
    // The funfair: a passer-by sent away hurries off at 10 units a tick.
    {.number = 2, .levelFrames = 3, .hasPeekers = true,
     .right = {.farLimit = -350, .reEntry = 1600}, .left = {.farLimit = 1600, .reEntry = -350},
     .step = 4, .hurryStep = 10,
     .rightTurns = {1040, 440, 400}, .leftTurns = {50, 170, 730},
     .rightOrders = {}, .leftOrders = {},
     .onlookerSides = kSidesPeekerScenes,
     .pauseResume = InViewOnly, .homeNoResume = kHomeNoInViewOnly,
     .clearDownResetsOrders = false,
     .completionDelayMs = 120, .timeUpBanner = true, .coinAtStageStart = true,
     .playFrameBindsMute = true, .blockerHiddenAtStageStart = true},
    // The street at night.
    {.number = 3, .levelFrames = 3, .hasPeekers = true,
     .right = {.farLimit = -430, .reEntry = 1600}, .left = {.farLimit = 1600, .reEntry = -430},
     .step = 4, .hurryStep = 4,
     .rightTurns = {640, 600, 560, 520}, .leftTurns = {610, 650, 690, 730},
     .rightOrders = {}, .leftOrders = {},
     .onlookerSides = kSidesPeekerScenes,
     .pauseResume = AllSteps, .homeNoResume = kHomeNoInViewOnly,
     .clearDownResetsOrders = false,
     .completionDelayMs = 100, .timeUpBanner = true, .coinAtStageStart = true,
     .playFrameBindsMute = true, .blockerHiddenAtStageStart = true},
    // The seaside: every draw turns at the same place.
    {.number = 4, .levelFrames = 3, .hasPeekers = true,
     .right = {.farLimit = -350, .reEntry = 1600}, .left = {.farLimit = 1600, .reEntry = -350},
     .step = 4, .hurryStep = 4,
     .rightTurns = {332, 332, 332, 332}, .leftTurns = {194, 194, 194, 194},
     .rightOrders = {}, .leftOrders = {},
     .onlookerSides = kSidesPeekerScenes,
     .pauseResume = AllSteps, .homeNoResume = kHomeNoInViewOnly,
     .clearDownResetsOrders = false,
     .completionDelayMs = 100, .timeUpBanner = true, .coinAtStageStart = true,
     .playFrameBindsMute = true, .blockerHiddenAtStageStart = true},
}};

}  // namespace

// The range is checked before the subtraction and cast, because scene 0 would otherwise become a
// huge index and the array access itself is unchecked.
const SceneTable& sceneTable(int scene) {
  if (scene < 1 || scene > 4) throw std::out_of_range("scene");
  return kScenes[static_cast<std::size_t>(scene - 1)];
}

// Throws for a level outside 1..8, unlike stageIndex, which clamps. StagePanel's constructor
// passes its number straight here, so a wrong one stops the panel from being made.
const LevelTable& levelTable(int level) {
  if (level < 1 || level > 8) throw std::out_of_range("level");
  return kLevels[static_cast<std::size_t>(level - 1)];
}

}  // namespace level
