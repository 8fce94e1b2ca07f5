// The kiss meter, the lives, the failure and the retry, through the console
// as a player's presses and a watcher's flags would drive them.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"

using testing_game::Game;

namespace {

struct FillCase {
  int level, stage;
  double loadInc;
  int ticks;  // ticks of kissing from an empty meter to a full one
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << "loadInc " << c.loadInc; }

class MeterFill : public testing::TestWithParam<FillCase> {};

// Kissing in several presses: the meter keeps its level between them, every
// tick scores one, and the tick that shows frame 90 wins the stage.
TEST_P(MeterFill, TicksToFillCountAcrossPresses) {
  const FillCase& c = GetParam();
  Game g;
  g.toPlay(c.level);
  g.run("set level.levels " + std::to_string(c.stage));
  int done = 0;
  while (done + 100 < c.ticks - 1) {
    g.kiss(100);
    done += 100;
    g.run("ticks 3");  // released: nothing fills, nothing scores
  }
  g.kiss(c.ticks - 1 - done);
  EXPECT_LT(g.number("Loader_Mc:frame"), 90);
  EXPECT_GT(g.number("level.loaderFrame"), 89);
  const std::string slot = g.get("level.slot");
  const std::string score = "main.levelScore" + (slot == "0" ? std::string() : slot);
  EXPECT_EQ(g.number(score), c.ticks - 1);
  g.kiss(1);
  EXPECT_GE(g.number("Loader_Mc:frame"), 90);
  EXPECT_EQ(g.number(score), c.ticks);
  EXPECT_EQ(g.get("level.loaderFrame"), "0");
  g.run("wait 200");
  EXPECT_EQ(g.number("level.levels"), c.stage + 1);
  EXPECT_FALSE(g.failed());
}

INSTANTIATE_TEST_SUITE_P(EveryLoadInc, MeterFill,
                         testing::Values(FillCase{1, 1, 0.19, 472}, FillCase{1, 3, 0.18, 498},
                                         FillCase{2, 3, 0.17, 527}, FillCase{5, 1, 0.16, 560},
                                         FillCase{5, 3, 0.15, 597}, FillCase{5, 4, 0.14, 640}));

TEST(Meter, FirstFramesAtNineteenHundredths) {
  Game g;
  g.toPlay(1);
  g.run("press char_mc");
  EXPECT_EQ(g.get("char_mc:frame"), "2");
  for (int tick = 1; tick <= 14; ++tick) {
    g.run("ticks 1");
    const int want = tick < 8 ? 1 : tick < 14 ? 2 : 3;
    EXPECT_EQ(g.number("Loader_Mc:frame"), want) << "tick " << tick;
  }
  g.run("release");
  EXPECT_EQ(g.get("char_mc:frame"), "1");
  g.run("ticks 10");
  EXPECT_EQ(g.number("main.levelScore"), 14);
  EXPECT_EQ(g.number("Loader_Mc:frame"), 3);
}

struct CatchCase {
  int level;
  const char* flag;
  bool catches;  // scene 1 has no peekers: its peeker flag catches nobody
};

class Catch : public testing::TestWithParam<CatchCase> {};

// The first tick with a watcher looking catches the couple: it still scores
// and fills, then the kiss stops, the couple is caught and life 1 shrinks away.
TEST_P(Catch, OnTheFirstTickAWatcherLooks) {
  const CatchCase& c = GetParam();
  Game g;
  g.toPlay(c.level);
  const std::string slot = g.get("level.slot");
  const std::string score = "main.levelScore" + (slot == "0" ? std::string() : slot);
  g.run("press char_mc\nticks 5\nset level." + std::string(c.flag) + " true\nticks 1");
  EXPECT_EQ(g.number(score), 6);
  if (!c.catches) {
    EXPECT_EQ(g.get("char_mc:frame"), "2");
    EXPECT_EQ(g.get("level.lifeCnt"), "0");
    return;
  }
  EXPECT_EQ(g.get("char_mc:frame"), "3");
  EXPECT_EQ(g.get("level.lifeCnt"), "1");
  g.run("ticks 10");
  EXPECT_EQ(g.number(score), 6) << "the catch stopped the meter";
  EXPECT_LT(g.number("life1:scaleX"), 1);
  g.run("wait 1000");
  EXPECT_EQ(g.get("life1:scaleX"), "0");
  EXPECT_EQ(g.get("life1:scaleY"), "0");
  EXPECT_EQ(g.get("life2:scaleX"), "1");
  // Held through the catch: the couple stays caught after the release, and
  // the next press kisses again (and, with the watcher still looking, is
  // caught on its first tick).
  g.run("release");
  EXPECT_EQ(g.get("char_mc:frame"), "3");
  g.run("press char_mc");
  EXPECT_EQ(g.get("char_mc:frame"), "2");
  g.run("ticks 1");
  EXPECT_EQ(g.get("level.lifeCnt"), "2");
  EXPECT_FALSE(g.failed());
}

INSTANTIATE_TEST_SUITE_P(Flags, Catch,
                         testing::Values(CatchCase{1, "caughtVar", true},
                                         CatchCase{5, "caughtVar1", true},
                                         CatchCase{1, "caughtVar2", false},
                                         CatchCase{2, "caughtVar2", true},
                                         CatchCase{7, "caughtVar", true},
                                         CatchCase{8, "caughtVar2", true}));

TEST(Meter, AFillOnTheCatchTickWinsWithoutALoss) {
  Game g;
  g.toPlay(1);
  g.run("set level.loaderFrame 89.4\npress char_mc\nset level.caughtVar true\nticks 1");
  EXPECT_EQ(g.get("Loader_Mc:frame"), "90");
  EXPECT_EQ(g.get("level.lifeCnt"), "0");
  EXPECT_EQ(g.get("level.caughtVar"), "false") << "the clear-down cleared it";
  EXPECT_EQ(g.get("char_mc:frame"), "2");
  g.run("wait 1100");
  EXPECT_EQ(g.get("life1:scaleX"), "1");
  EXPECT_EQ(g.get("level.levels"), "2");
}

TEST(Meter, APressWhileKissingWithAWatcherLookingCountsALifeButShrinksNoIcon) {
  // The release never came (a second press): the couple is caught, a life is
  // counted, no icon changes and nothing is cleared down.
  Game g;
  g.toPlay(1);
  g.run("press char_mc\nticks 2\nset level.caughtVar1 true\npress char_mc");
  EXPECT_EQ(g.get("char_mc:frame"), "3");
  EXPECT_EQ(g.get("level.lifeCnt"), "1");
  g.run("wait 1000");
  EXPECT_EQ(g.get("life1:scaleX"), "1");
  EXPECT_NE(g.get("level.timeId"), "0");
  EXPECT_EQ(g.get("level.caughtVar1"), "true");
}

// Three presses with the same watcher looking: a life each, and 1000 ms after
// the third the fail panel slides in; when it has arrived the level passes
// through "try" and the panel stands with its try button armed.
TEST(Failure, ThreeCatchesFailTheStage) {
  Game g;
  g.toPlay(2);
  g.run("set level.caughtVar2 true");
  for (int i = 1; i <= 3; ++i) {
    g.kiss(1);
    EXPECT_EQ(g.number("level.lifeCnt"), i);
  }
  EXPECT_EQ(g.get("level.endVar"), "true");
  EXPECT_EQ(g.get("level.caughtVar2"), "false") << "cleared down";
  // Cleared down: the couple and the pause button take no presses.
  g.run("press char_mc\nrelease\npress pause_mc");
  EXPECT_EQ(g.get("char_mc:frame"), "3");
  EXPECT_EQ(g.get("level.pauseVar"), "false");
  g.run("wait 999");
  EXPECT_EQ(g.get("levelfail:y"), "-700");
  EXPECT_EQ(g.get("action_mc:visible"), "false");
  g.run("wait 1\nticks 1");
  EXPECT_EQ(g.get("action_mc:visible"), "true");
  EXPECT_EQ(g.get("levelfail:frame"), "1");
  EXPECT_GT(g.number("levelfail:y"), -700);
  EXPECT_EQ(g.get("levelfail.try_btn:button"), "false") << "not armed while it slides";
  g.run("wait 1000");
  EXPECT_EQ(g.get("levelfail:y"), "185");
  EXPECT_EQ(g.get("level:label"), "\"play\"");
  EXPECT_EQ(g.get("levelfail.try_btn:button"), "true");
  // The pass through "try" gave the stage fresh items.
  EXPECT_EQ(g.run("get level.lifeCnt level.loaderFrame level.ranCnt Loader_Mc:frame char_mc:frame "
                  "life1:scaleX life2:scaleX life3:scaleX")[0],
            R"({"level.lifeCnt":0,"level.loaderFrame":0,"level.ranCnt":0,"Loader_Mc:frame":1,)"
            R"("char_mc:frame":1,"life1:scaleX":1,"life2:scaleX":1,"life3:scaleX":1})");
}

// The retry keeps the stage (its countdown and meter speed), and the stage
// starts again with the instant placement.
TEST(Failure, RetryPlaysTheSameStageAgain) {
  Game g;
  g.toPlay(2);
  g.run("set level.levels 3\nset level.caughtVar true");
  for (int i = 0; i < 3; ++i) g.kiss(1);
  g.run("set level.caughtVar false\nwait 2100");
  ASSERT_EQ(g.get("levelfail.try_btn:button"), "true");
  const double playSeconds = g.number("main.tcount2");
  g.run("click levelfail.try_btn");
  EXPECT_EQ(g.run("get level.levels level.endVar level.lifeCnt action_mc:visible char_mc:visible")[0],
            R"({"level.levels":3,"level.endVar":false,"level.lifeCnt":0,"action_mc:visible":false,)"
            R"("char_mc:visible":false})");
  g.run("click levelfail.try_btn");  // a second press does nothing
  g.run("wait 199");
  EXPECT_EQ(g.get("char_mc:visible"), "false");
  g.run("wait 1");
  EXPECT_EQ(g.get("char_mc:visible"), "true");
  EXPECT_EQ(g.get("level.timerCnt"), "130");
  g.run("wait 1000");
  EXPECT_EQ(g.get("levelfail:y"), "900") << "slid away below the canvas";
  // One play-time clock: ten seconds of play are ten seconds.
  const double before = g.number("main.tcount2");
  EXPECT_EQ(before, playSeconds + 1);
  g.run("wait 10000");
  EXPECT_EQ(g.number("main.tcount2"), before + 10);
  EXPECT_EQ(g.number("level.timerCnt"), 130 - 11);
  // And the meter fills at 0.17.
  g.kiss(526);
  EXPECT_EQ(g.get("level.levels"), "3");
  g.kiss(1);
  g.run("wait 200");
  EXPECT_EQ(g.get("level.levels"), "4");
}

}  // namespace
