// The watchers played headless through the console with the random source
// pinned: onlookers' turns, looks, catches and taps in every scene, the
// one-side hand-over, the scene-1 orders, pause during a turn, the scene-2
// balloon, the peekers' order, reactions and delays, and the clip classes'
// own timing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "runtime/runtime.h"
#include "watchers/clips.h"

using testing_game::Game;
using testing_game::ticksUntil;

namespace {

// Random values for the draws of the game's permutation rule.
// The side coin (a permutation of 1..2) whose second entry picks the side.
std::string coin(char side) { return side == 'R' ? "0.9 0" : "0.1 0"; }
// A permutation of 1..n (3 or 4) whose second entry is k.
std::string second(int k, int n) {
  if (k == 1) return n == 4 ? "0.9 0 0 0" : "0.9 0 0";
  const char* mid = n == 4 ? (k == 2 ? "0" : k == 3 ? "0.25" : "0.75") : (k == 2 ? "0" : "0.9");
  return std::string("0 ") + mid + (n == 4 ? " 0 0" : " 0");
}
// A permutation of 1..n whose first entry is p.
std::string first(int p, int n) {
  const double r = n == 1 ? 0 : (p - 1 + 0.0) / (n - 1);
  std::string out = std::to_string(r >= 1 ? 0.999 : r);
  for (int i = 1; i < n; ++i) out += " 0";
  return out;
}

// The indicator stands at a peeker's spot from the announcement until its
// run ends; otherwise it is parked right of the canvas.
bool announcing(Game& g) { return g.number("level.indicator_mcc:x") != 1477.5; }

std::string side(char s, const std::string& what) { return std::string(1, s) + what; }

// ---------------------------------------------------------------- onlookers

// Scene 1, stage 1, right side, turn point 1120: the look comes 29 ticks and
// 50 ms after the turn, the catch on the next step, and a kiss is caught then.
TEST(Onlookers, LookComes29TicksAnd50MsAfterTheTurnAndCatchesOnTheNextStep) {
  Game g;
  g.toStage(1, 1, coin('R') + " " + second(1, 4));
  g.run("wait 5800");
  EXPECT_EQ(g.get("level.RcharSelect"), "\"Rchar_mc1\"");
  EXPECT_EQ(g.number("level.Rightposition"), 1120);
  EXPECT_EQ(g.get("level.LcharSelect"), "null") << "one side at a time";
  ASSERT_GE(ticksUntil(g, "level.Rchar_mc1:frame", "2", 800), 0);
  EXPECT_EQ(g.number("level.Rchar_mc1:x"), 1120) << "turns on the turn point exactly";
  g.run("ticks 28\npress char_mc\nticks 1");  // kissing from tick 29 of the turn
  EXPECT_EQ(g.number("level.Rchar_mc1.turn_mc:frame"), 30);
  g.run("ticks 1");
  EXPECT_EQ(g.get("level.Rchar_mc1:frame"), "2") << "30 ticks: the 50 ms are not over";
  g.run("wait 17");
  EXPECT_EQ(g.get("level.Rchar_mc1:frame"), "3");
  EXPECT_EQ(g.get("level.RcharSelectVar"), "true");
  EXPECT_EQ(g.get("level.caughtVar1"), "false") << "the step has not run yet";
  EXPECT_EQ(g.number("level.lifeCnt"), 0);
  EXPECT_EQ(g.get("level.Rchar_mc1.hit:button"), "false");
  g.run("ticks 1");
  EXPECT_EQ(g.get("level.RcharSelectVar"), "false");
  EXPECT_EQ(g.get("level.caughtVar1"), "true");
  EXPECT_EQ(g.get("level.Rchar_mc1.hit:button"), "true");
  EXPECT_EQ(g.number("level.lifeCnt"), 1) << "caught on that very tick";
  EXPECT_EQ(g.get("level.char_mc:frame"), "3");
  // It stands 30 moves past the turn point: 29 ticks plus the one within the 50 ms.
  EXPECT_EQ(g.number("level.Rchar_mc1:x"), 1120 - 30 * 4);
  g.run("ticks 20");
  EXPECT_EQ(g.number("level.Rchar_mc1:x"), 1000) << "it stands while it looks";
}

// The look ends by the clip after 2000 ms with the catch flag still set; a
// tap clears it and unbinds the tap, so a second press does nothing.
TEST(Onlookers, LookEndsAfter2000MsButStaysDangerousUntilTapped) {
  Game g;
  g.toStage(1, 1, coin('R') + " " + second(1, 4));
  g.run("wait 5800");
  ASSERT_GE(ticksUntil(g, "level.Rchar_mc1:frame", "3", 1200), 0);
  g.run("wait 1980");
  EXPECT_EQ(g.get("level.Rchar_mc1:frame"), "3");
  g.run("wait 40");
  EXPECT_EQ(g.get("level.Rchar_mc1:frame"), "1") << "walks on after 2000 ms";
  const double x = g.number("level.Rchar_mc1:x");
  g.run("ticks 5");
  EXPECT_EQ(g.number("level.Rchar_mc1:x"), x - 20);
  EXPECT_EQ(g.get("level.caughtVar1"), "true");
  g.kiss(2);
  EXPECT_EQ(g.number("level.lifeCnt"), 1) << "a kiss is still caught";
  g.run("click Rchar_mc1.hit");
  EXPECT_EQ(g.get("level.caughtVar1"), "false");
  EXPECT_EQ(g.get("level.Rchar_mc1.hit:button"), "false");
  g.run("set level.caughtVar1 true\nclick Rchar_mc1.hit");
  EXPECT_EQ(g.get("level.caughtVar1"), "true") << "the tap was unbound";
}

struct TapCase {
  int level;
  char side;
  int tapFrame;       // frame right after the tap
  double speed;       // units per tick after the tap
  int frameAt2000;    // frame 2000 ms after the look began
};

class Taps : public testing::TestWithParam<TapCase> {};

// Stage 2 of each scene; the tap comes 500 ms into the look.
TEST_P(Taps, TheFrameAndPaceAfterATapFollowTheScene) {
  const TapCase& c = GetParam();
  Game g;
  const int scene = (c.level - 1) % 4 + 1;
  const int turns = scene == 2 ? 3 : 4;
  // Scenes 2-4 draw their coin and the peeker order at the stage start; scene
  // 1 draws its coin with the watchers (and chooses both sides).
  const std::string draws = scene == 1 ? coin(c.side) + " " + second(2, 4) + " " + second(2, 4)
                                       : coin(c.side) + " 0 0 " + second(2, turns);
  g.toStage(c.level, 2, draws);
  const std::string who = scene == 1 && c.side == 'L' ? "Lchar_mc2" : side(c.side, "char_mc1");
  const std::string flag = c.side == 'R' ? "level.caughtVar1" : "level.caughtVar";
  ASSERT_GE(ticksUntil(g, "level." + who + ":frame", "2", 1500), 0) << who;
  // The look begins half a tick before the 31st tick, whose step takes it.
  ASSERT_EQ(ticksUntil(g, "level." + who + ":frame", "3", 40), 31);
  ASSERT_EQ(g.get(flag), "true");
  g.run("wait 483\nclick " + who + ".hit");
  EXPECT_EQ(g.get(flag), "false");
  EXPECT_EQ(g.number("level." + who + ":frame"), c.tapFrame);
  const double x = g.number("level." + who + ":x");
  g.run("ticks 1");
  EXPECT_EQ(std::abs(g.number("level." + who + ":x") - x), c.speed);
  g.run("wait 1417");
  EXPECT_EQ(g.number("level." + who + ":frame"), c.tapFrame) << "until 2000 ms into the look";
  g.run("wait 70");
  EXPECT_EQ(g.number("level." + who + ":frame"), c.frameAt2000);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Taps,
                         testing::Values(TapCase{1, 'R', 1, 4, 1}, TapCase{1, 'L', 1, 4, 1},
                                         TapCase{2, 'L', 4, 10, 4}, TapCase{6, 'R', 4, 10, 4},
                                         TapCase{3, 'R', 1, 4, 1}, TapCase{3, 'L', 4, 4, 1},
                                         TapCase{4, 'L', 4, 4, 1}, TapCase{8, 'R', 4, 4, 1}));

// Scene 2: an onlooker that is not tapped keeps looking (no clip ends it),
// and its side has no further crossing until the tap.
TEST(Onlookers, SceneTwoLooksUntilTapped) {
  Game g;
  g.toStage(2, 2, coin('L') + " 0 0 " + second(1, 3));
  ASSERT_GE(ticksUntil(g, "level.Lchar_mc1:frame", "3", 1500), 0);
  const double x = g.number("level.Lchar_mc1:x");
  EXPECT_EQ(x, 50 + 30 * 4);
  g.run("wait 20000");
  EXPECT_EQ(g.get("level.Lchar_mc1:frame"), "3");
  EXPECT_EQ(g.number("level.Lchar_mc1:x"), x);
  EXPECT_EQ(g.get("level.Rcharview"), "false");
  EXPECT_EQ(g.get("level.caughtVar"), "true");
}

struct FixedTurnCase {
  char side;
  double turnAt;
  int ticksFromReEntry;
};

class SceneFourTurns : public testing::TestWithParam<FixedTurnCase> {};

TEST_P(SceneFourTurns, EveryCrossingTurnsAtTheOneTurnPoint) {
  const FixedTurnCase& c = GetParam();
  Game g;
  g.toStage(4, 2, coin(c.side) + " 0 0");  // the turn draw is left to the seed
  const std::string who = "level." + side(c.side, "char_mc1");
  ASSERT_GE(ticksUntil(g, "level." + side(c.side, "charview"), "true", 700), 0);
  // The tick that set it in view may have moved it already.
  const int moved = static_cast<int>(std::abs(g.number(who + ":x") - (c.side == 'R' ? 1600 : -350)) / 4);
  EXPECT_LE(moved, 1);
  EXPECT_EQ(moved + ticksUntil(g, who + ":frame", "2", 400), c.ticksFromReEntry);
  EXPECT_EQ(g.number(who + ":x"), c.turnAt);
}

INSTANTIATE_TEST_SUITE_P(BothSides, SceneFourTurns,
                         testing::Values(FixedTurnCase{'R', 332, 317}, FixedTurnCase{'L', 194, 136}));

// Scene 1, stage 4, right side: onlookers 1, 3, 2, 1, 1, ...; a failed and
// retried stage starts again at 1.
TEST(Onlookers, SceneOneStageFourOrderAndItsRestartAfterARetry) {
  Game g;
  g.toStage(1, 4);
  // Short entry delays and a long countdown, so that five crossings fit.
  g.run("set level.Rcharwait 300\nset level.Lcharwait 300\nwait 250\nset level.timerCnt 9999");
  std::vector<std::string> seen;
  int position = static_cast<int>(g.number("level.count2"));
  ASSERT_EQ(position, 0);
  for (int i = 0; i < 1000 && seen.size() < 5; ++i) {
    const int p = static_cast<int>(g.number("level.count2"));
    if (p != position) {
      position = p;
      seen.push_back(g.get("level.RcharSelect"));
    }
    g.run("wait 200");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"\"Rchar_mc1\"", "\"Rchar_mc3\"", "\"Rchar_mc2\"",
                                            "\"Rchar_mc1\"", "\"Rchar_mc1\""}));
  // Lose the third life: the fail panel, then the retry.
  g.run("set level.lifeCnt 2\nset level.caughtVar true\npress char_mc\nticks 1\nrelease\nwait 2200");
  EXPECT_EQ(g.number("level.count2"), 0) << "the clear-down reset the order";
  g.run("click levelfail.try_btn\nwait 400");
  EXPECT_EQ(g.number("level.levels"), 4);
  EXPECT_EQ(g.get("level.RcharSelect"), "\"Rchar_mc1\"");
  EXPECT_EQ(g.number("level.count2"), 1);
}

// A one-side stage hands over at the far limit: the other side sets off at
// once, without its entry delay.
TEST(Onlookers, OneSideStageHandsOverWithoutTheEntryDelay) {
  Game g;
  g.toStage(1, 1, coin('R'));
  g.run("wait 5800");
  ASSERT_GE(ticksUntil(g, "level.Rcharview", "true", 400), 0);
  ASSERT_GT(ticksUntil(g, "level.Rcharview", "false", 700), 0);
  EXPECT_EQ(g.number("level.Rchar_mc1:x"), 1520) << "back at its re-entry place";
  EXPECT_EQ(g.get("level.Lcharview"), "true") << "in view at once (its delay is 3000 ms)";
  g.run("wait 200");
  EXPECT_EQ(g.get("level.LcharSelect"), "\"Lchar_mc1\"");
  EXPECT_GT(g.number("level.Lchar_mc1:x"), -350) << "walking 200 ms after the hand-over";
  // The hand-over back: the right side's onlooker moves on the next tick.
  ASSERT_GT(ticksUntil(g, "level.Lcharview", "false", 800), 0);
  EXPECT_EQ(g.get("level.Rcharview"), "true");
  g.run("ticks 1");
  EXPECT_EQ(g.number("level.Rchar_mc1:x"), 1516);
}

struct HoldCase {
  const char* hold;     // the press that holds the stage
  const char* goOn;     // the press that takes it up again
  const char* pausedFlag;
};

class HoldDuringATurn : public testing::TestWithParam<HoldCase> {};

// Pause, or home then "no", while an onlooker turns: it is held, loses its
// turn clip, and walks on after the hold without looking on that crossing.
TEST_P(HoldDuringATurn, CancelsThatLook) {
  const HoldCase& c = GetParam();
  Game g;
  g.toStage(1, 1, coin('R') + " " + second(1, 4));
  g.run("wait 5800");
  ASSERT_GE(ticksUntil(g, "level.Rchar_mc1:frame", "2", 800), 0);
  g.run(std::string("ticks 29\nclick ") + c.hold);  // the turn clip is on its last frame
  EXPECT_EQ(g.get("level.Rchar_mc1:frame"), "4");
  g.run(std::string("wait 3000\nclick ") + c.goOn);
  EXPECT_EQ(g.get(c.pausedFlag), "false");
  EXPECT_EQ(g.get("level.Rchar_mc1:frame"), "1");
  for (int i = 0; i < 400 && g.get("level.Rcharview") == "true"; ++i) {
    g.run("ticks 1");
    ASSERT_EQ(g.get("level.caughtVar1"), "false");
    ASSERT_EQ(g.get("level.RcharSelectVar"), "false");
    ASSERT_NE(g.get("level.Rchar_mc1:frame"), "3");
  }
  EXPECT_EQ(g.get("level.Rcharview"), "false") << "it crossed the scene";
}

INSTANTIATE_TEST_SUITE_P(
    PauseAndHome, HoldDuringATurn,
    testing::Values(HoldCase{"pause_mc", "pauseBg_mc.pause_btngea", "level.pauseVar"},
                    HoldCase{"home_mc", "home_p.no_btn", "level.home_p:visible"}));

// Scene 2 resumes only the sides in view. A side still waiting out its entry
// delay has its step bound when the delay ends.
TEST(Onlookers, ASideLeftUnboundByTheResumeWalksWhenItsDelayEnds) {
  Game g;
  g.toStage(2, 2, coin('L') + " 0 0");
  g.run("wait 1000\nclick pause_mc\nwait 500\nclick pauseBg_mc.pause_btngea");
  EXPECT_EQ(g.get("level.Lcharview"), "false") << "its 2000 ms delay still runs";
  g.run("wait 1500");
  EXPECT_EQ(g.get("level.Lcharview"), "true");
  EXPECT_GT(g.number("level.Lchar_mc1:x"), -350);
}

// Scene 2: the balloon flies 39 ticks into a sent-away walk, does not come
// back after a pause, and the flag clears when the onlooker walks again.
TEST(Onlookers, SceneTwoBalloonFliesAndStaysAway) {
  Game g;
  g.toStage(2, 2, coin('L') + " 0 0 " + second(1, 3));
  ASSERT_GE(ticksUntil(g, "level.Lchar_mc1:frame", "3", 1500), 0);
  g.run("ticks 1\nclick Lchar_mc1.hit");
  EXPECT_EQ(g.get("level.Lchar_mc1:frame"), "4");
  EXPECT_EQ(g.get("level.baloonVar"), "false");
  g.run("ticks 10\nclick pause_mc");
  EXPECT_EQ(g.get("level.Lchar_mc1:frame"), "6");
  g.run("click pauseBg_mc.pause_btngea");
  EXPECT_EQ(g.get("level.Lchar_mc1:frame"), "4");
  EXPECT_EQ(g.get("level.Lchar_mc1.baloon_mc:visible"), "true") << "it had not flown yet";
  g.run("ticks 38");
  EXPECT_EQ(g.get("level.baloonVar"), "false");
  g.run("ticks 1");
  EXPECT_EQ(g.get("level.baloonVar"), "true") << "39 ticks into the (new) flight";
  g.run("click pause_mc\nclick pauseBg_mc.pause_btngea");
  EXPECT_EQ(g.get("level.Lchar_mc1:frame"), "4");
  EXPECT_EQ(g.get("level.Lchar_mc1.baloon_mc:visible"), "false") << "a flown balloon stays away";
  ASSERT_GE(ticksUntil(g, "level.Lchar_mc1:frame", "1", 300), 0);
  EXPECT_EQ(g.number("level.Lchar_mc1:x"), -350);
  EXPECT_EQ(g.get("level.baloonVar"), "false");
  EXPECT_EQ(g.get("level.fastVar2"), "false");
}

// ---------------------------------------------------------------- peekers

struct DelayCase {
  int level;
  double r;        // the draw of the press
  double delayMs;  // from the press to the next announcement
};

class PeekerDelays : public testing::TestWithParam<DelayCase> {};

// Stage 1 with the order 2, 1: man2 first, after the interval's first period;
// the press arms the next announcement after round(r * 7 + 6) units.
TEST_P(PeekerDelays, OrderAndDelaysAfterEachPress) {
  const DelayCase& c = GetParam();
  const bool difficult = c.level > 4;
  const int scene = (c.level - 1) % 4 + 1;
  Game g;
  g.toStage(c.level, 1, coin('R') + " 0.9 0");
  g.run("wait 5700");
  EXPECT_EQ(g.get("level.genArray"), "[2,1]");
  g.run(std::string("wait ") + (difficult ? "1999" : "3999"));
  EXPECT_EQ(g.get("level.indicator_mcc:frame"), "1");
  g.run("wait 1");
  ASSERT_TRUE(announcing(g));
  EXPECT_EQ(g.number("level.indicator_mcc:x"), scene == 2 ? 718 : scene == 3 ? 54.85 : 633.75)
      << "at man2's spot";
  EXPECT_EQ(g.get("level.man2:frame"), "1");
  // Played from frame 2 (a tick due at that moment moves it on at once), it
  // shows the peeker on frame 30.
  const int from = static_cast<int>(g.number("level.indicator_mcc:frame"));
  g.run("ticks " + std::to_string(29 - from));
  EXPECT_EQ(g.get("level.caughtVar2"), "false");
  g.run("ticks 1");
  EXPECT_EQ(g.get("level.man2:frame"), "2");
  EXPECT_EQ(g.get("level.caughtVar2"), "true");
  EXPECT_EQ(g.get("level.valustor"), "2");
  EXPECT_EQ(g.number("level.indicator_mcc:x"), 1477.5) << "parked";
  g.run("rand " + std::to_string(c.r) + "\nclick man2.hit");
  EXPECT_EQ(g.get("level.caughtVar2"), "false");
  const char* reaction = scene == 2 ? "10" : scene == 3 ? "3" : "8";
  EXPECT_EQ(g.get("level.man2:frame"), reaction);
  g.run("wait " + std::to_string(c.delayMs - 1));
  EXPECT_FALSE(announcing(g));
  EXPECT_EQ(g.get("level.man2:frame"), "1") << "idle again well before";
  g.run("wait 1");
  EXPECT_TRUE(announcing(g));
  EXPECT_EQ(g.number("level.indicator_mcc:x"), scene == 2 ? 1052.05 : scene == 3 ? 1230.75 : 1071.7)
      << "at man1's spot";
  g.run("ticks 28");
  EXPECT_EQ(g.get("level.man1:frame"), "2");
  EXPECT_EQ(g.get("level.ranCnt"), "0") << "the order starts again";
  g.run("rand 0\nclick man1");
  g.run("wait " + std::string(difficult ? "6000" : "12000") + "\nticks 28");
  EXPECT_EQ(g.get("level.man2:frame"), "2") << "man2 again after man1";
}

INSTANTIATE_TEST_SUITE_P(EasyAndDifficult, PeekerDelays,
                         testing::Values(DelayCase{2, 0.0, 12000}, DelayCase{2, 0.999, 26000},
                                         DelayCase{3, 0.5, 20000}, DelayCase{3, 0.49, 18000},
                                         DelayCase{7, 0.0, 6000}, DelayCase{8, 0.999, 13000}));

struct ReactionCase {
  int level;
  int peeker;
  int frameAfterPress;
  int idleAfterTicks;  // an exit run reaches idle this many ticks after the press
  double idleAfterMs;  // a sent-away pose this many ms after it (0: exit run)
};

class PeekerReactions : public testing::TestWithParam<ReactionCase> {};

// Stage 3 (all three peekers) with the pressed peeker first in the order.
TEST_P(PeekerReactions, EachPeekerReactsByTheSceneAndIsIdleAgain) {
  const ReactionCase& c = GetParam();
  Game g;
  g.toStage(c.level, 3, coin('R') + " " + first(c.peeker, 3));
  g.run("wait 4300\nticks 28");
  const std::string man = "level.man" + std::to_string(c.peeker);
  ASSERT_EQ(g.get(man + ":frame"), "2");
  g.run("click man" + std::to_string(c.peeker) + ".hit");
  EXPECT_EQ(g.number(man + ":frame"), c.frameAfterPress);
  if (c.idleAfterMs == 0) {
    g.run("ticks " + std::to_string(c.idleAfterTicks - 1));
    EXPECT_NE(g.get(man + ":frame"), "1");
    g.run("ticks 1");
  } else {
    g.run("wait " + std::to_string(c.idleAfterMs - 10));
    EXPECT_EQ(g.get(man + ":frame"), "3");
    g.run("wait 10");
  }
  EXPECT_EQ(g.get(man + ":frame"), "1");
  g.run("wait 6000");
  EXPECT_EQ(g.get(man + ":frame"), "1") << "and stays idle";
}

// Exit runs go to the last of 20 frames and on to frame 1.
INSTANTIATE_TEST_SUITE_P(
    EveryPeeker, PeekerReactions,
    testing::Values(ReactionCase{2, 1, 3, 0, 2000}, ReactionCase{2, 2, 10, 11, 0},
                    ReactionCase{2, 3, 3, 0, 2000}, ReactionCase{3, 1, 12, 9, 0},
                    ReactionCase{3, 2, 3, 0, 2000}, ReactionCase{3, 3, 5, 16, 0},
                    ReactionCase{4, 1, 3, 0, 2000}, ReactionCase{4, 2, 8, 13, 0},
                    ReactionCase{4, 3, 8, 13, 0}));

// A press on a peeker left shown after the clear-down arms its interval again
// (as the rules say), but a level that then leaves the display keeps no
// interval running for good.
TEST(Peekers, APressAfterYesLeavesNoIntervalBehind) {
  Game g;
  g.toStage(3, 1, coin('R') + " 0 0");
  g.run("wait 9700\nticks 28");
  ASSERT_EQ(g.get("level.man1:frame"), "2");
  g.run("click home_mc\nwait 1000\nclick home_p.yes_btn\nwait 100");
  ASSERT_EQ(g.get("level.man1:frame"), "2") << "the clear-down leaves it shown";
  g.run("rand 0.5\nclick man1.hit");
  const auto interval = static_cast<rt::TimerId>(g.number("level.setId"));
  ASSERT_TRUE(g.session().runtime().clock().active(interval)) << "armed again by the press";
  g.run("wait 200");
  ASSERT_EQ(g.get("main:label"), "\"start\"");
  EXPECT_FALSE(g.session().runtime().clock().active(interval));
}

// A peeker that is never pressed keeps the flag set, and no other comes.
TEST(Peekers, NeverPressedKeepsWatchingAndEndsTheCycle) {
  Game g;
  g.toStage(3, 1, coin('R') + " 0 0");
  g.run("wait 9700\nticks 28");
  ASSERT_EQ(g.get("level.man1:frame"), "2");
  EXPECT_EQ(g.get("level.RcharSelect"), "null") << "no onlooker in stage 1";
  EXPECT_EQ(g.get("level.LcharSelect"), "null");
  for (int s = 0; s < 60; ++s) {
    g.run("wait 1000");
    ASSERT_FALSE(announcing(g)) << s;
  }
  EXPECT_EQ(g.get("level.caughtVar2"), "true");
  g.kiss(3);
  EXPECT_EQ(g.number("level.lifeCnt"), 1);
}

TEST(Peekers, PauseDuringTheWaitSkipsRunsAndTheFirstRunAfterTheResumeAnnounces) {
  Game g;
  g.toStage(2, 1, coin('R') + " 0 0");
  g.run("wait 6700\nclick pause_mc\nwait 5000");
  EXPECT_FALSE(announcing(g)) << "the run at 4000 ms was skipped";
  EXPECT_EQ(g.get("level.indicator_mcc:frame"), "1");
  g.run("click pauseBg_mc.pause_btngea\nwait 1999");
  EXPECT_FALSE(announcing(g));
  g.run("wait 1");
  EXPECT_TRUE(announcing(g)) << "the run at 8000 ms";
}

TEST(Peekers, PauseDuringAnAnnounceRunStillShowsThePeeker) {
  Game g;
  g.toStage(2, 1, coin('R') + " 0 0");
  g.run("wait 9700\nticks 5\nclick pause_mc\nticks 23");
  EXPECT_EQ(g.get("level.pauseVar"), "true");
  EXPECT_EQ(g.get("level.man1:frame"), "2");
  EXPECT_EQ(g.get("level.caughtVar2"), "true");
}

// An announce run that ends after the stage was won shows its peeker; the
// pass through "try" builds the next stage's peekers idle, and then no
// watcher is left looking: the next stage does not start caught.
TEST(Peekers, AnnounceRunEndingAfterTheStageWasWon) {
  Game g;
  g.toStage(2, 1, coin('R') + " 0 0");
  g.run("wait 9700\nticks 10\nset level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease\nwait 150");
  EXPECT_EQ(g.number("level.levels"), 2) << "the stage advanced";
  EXPECT_EQ(g.get("level.caughtVar2"), "false");
  g.run("ticks 17");
  EXPECT_EQ(g.get("level.man1:frame"), "2");
  EXPECT_EQ(g.get("level.caughtVar2"), "true");
  g.run("wait 1200");
  EXPECT_EQ(g.get("level.man1:frame"), "1");
  EXPECT_EQ(g.get("level.caughtVar2"), "false");
  g.run("click level_pan.next_btn\nwait 400");
  g.kiss(5);
  EXPECT_EQ(g.number("level.lifeCnt"), 0);
}

TEST(Peekers, APressWhileTheFlagIsClearLeavesThePeekerButRestartsTheCycle) {
  Game g;
  g.toStage(2, 1, coin('R') + " 0 0");
  g.run("wait 9700\nticks 28\nset level.caughtVar2 false\nrand 0\nclick man1.hit");
  EXPECT_EQ(g.get("level.man1:frame"), "2") << "still shown";
  g.run("wait 11999");
  EXPECT_FALSE(announcing(g));
  g.run("wait 1");
  EXPECT_TRUE(announcing(g));
  g.run("ticks 28");
  EXPECT_EQ(g.get("level.man2:frame"), "2");
}

// ---------------------------------------------------------------- a whole stage

class WholeStage : public testing::TestWithParam<int> {};

// Stage 2 of a level played as a careful player would: kiss while nobody
// looks, let go as soon as an onlooker turns or the indicator warns, and tap
// every watcher that looks. The stage is won without losing a life.
TEST_P(WholeStage, ACarefulPlayerWinsWithoutACatch) {
  const int level = GetParam();
  const bool peekers = (level - 1) % 4 != 0;
  Game g;
  g.toStage(level, 2);
  g.run("wait 300");
  bool kissing = false;
  int taps = 0;
  for (int t = 0; t < 30 * 150 && g.number("level.levels") == 2; ++t) {
    ASSERT_EQ(g.number("level.lifeCnt"), 0) << "tick " << t;
    bool danger = false;
    for (const char* s : {"R", "L"}) {
      const std::string who = g.get(std::string("level.") + s + "charSelect");
      if (who == "null") continue;
      const std::string name = who.substr(1, who.size() - 2);
      if (g.get(std::string("level.caughtVar") + (s[0] == 'R' ? "1" : "")) == "true") {
        g.run("click " + name + ".hit");
        ++taps;
        danger = kissing = false;
      }
      if (g.get("level." + name + ":frame") == "2") danger = true;
    }
    if (peekers) {
      if (g.get("level.caughtVar2") == "true") {
        g.run("click man" + g.get("level.valustor") + ".hit");
        ++taps;
        kissing = false;
      }
      if (announcing(g)) danger = true;
    }
    if (danger && kissing) g.run("release");
    if (!danger && !kissing) g.run("press char_mc");
    kissing = !danger;
    g.run("ticks 1");
  }
  EXPECT_EQ(g.number("level.levels"), 3) << "the stage was won";
  EXPECT_GT(taps, 0) << "the watchers came and were sent away";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WholeStage, testing::Range(1, 9));

// ---------------------------------------------------------------- clip classes

// A holder with two frames whose second holds one nested clip of `cls`.
struct Holder {
  rt::Runtime runtime;
  std::shared_ptr<rt::Clip> clip;
  explicit Holder(const std::string& cls) {
    watchers::registerClipClasses(runtime);
    rt::Symbol s;
    s.frames = 2;
    s.playing = false;
    s.items.push_back(rt::frame(rt::place("inner", cls, 0, 0), 2));
    runtime.library().define("Holder", s);
    clip = runtime.create("Holder");
    runtime.stage().addChild(clip);
  }
};

// Each return clip shows its holder's frame 1 after its frames and its wait,
// and does nothing once the holder has left the frame that held it.
TEST(WatcherClips, ReturnClipsBringTheirHolderBackAfterTheirFramesAndWait) {
  for (const watchers::ReturnClipTiming& t : watchers::kReturnClips) {
    SCOPED_TRACE(t.name);
    Holder h(t.name);
    h.clip->gotoAndStop(2);
    h.runtime.advanceTicks(t.frames - 1);
    EXPECT_EQ(h.clip->childAs<rt::Clip>("inner")->currentFrame(), t.frames);
    h.runtime.advanceMs(t.waitMs - 1);
    EXPECT_EQ(h.clip->currentFrame(), 2);
    h.runtime.advanceMs(1);
    EXPECT_EQ(h.clip->currentFrame(), 1);

    Holder away(t.name);
    away.clip->gotoAndStop(2);
    away.runtime.advanceTicks(t.frames - 1);
    away.clip->gotoAndStop(1);
    away.clip->gotoAndStop(2);  // a fresh one, at its frame 1
    away.runtime.advanceMs(t.waitMs + 1);
    EXPECT_EQ(away.clip->currentFrame(), 2) << "the first one's wait acted on nothing";
  }
}

// Turn clips report nothing once their holder has left the turn frame, even
// from their last frame.
TEST(WatcherClips, ATurnClipGoneBeforeItsReportDoesNothing) {
  Holder h("asasa_69");
  h.clip->setTotalFrames(3);
  h.clip->gotoAndStop(2);
  h.runtime.advanceTicks(29);
  h.clip->gotoAndStop(1);
  h.runtime.advanceMs(100);
  EXPECT_EQ(h.clip->currentFrame(), 1) << "its holder was not sent to look";
}

}  // namespace
