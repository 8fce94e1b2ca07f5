// A stage from its start to its end, through the console as a player would
// play it: the entrance and the instant placement, the two clocks, pause and
// home, the stage-complete panel and the level's completion.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "level/tables.h"

using testing_game::Game;

namespace {

// The shell's play-time slot name of the running level ("main.tcount4").
std::string secondsSlot(Game& g) {
  const std::string slot = g.get("level.slot");
  return "main.tcount" + (slot == "0" ? std::string() : slot);
}

// Fills the meter with one tick of kissing.
void winStage(Game& g) {
  g.run("set level.loaderFrame 89.9");
  g.kiss(1);
}

// Wins the current stage and, unless it was the last, presses on to the next
// (its couple shown and clocks running).
void winAndPressOn(Game& g) {
  winStage(g);
  g.run("wait 1200\nclick level_pan.next_btn\nwait 300");
}

// ---------------------------------------------------------------- stage start

// The animated entrance, timed from the press that opened the level.
TEST(Entrance, HudThenCoupleAndClocksAtFivePointSixSeconds) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Game g;
    g.toLevel(level);
    g.run("wait 1100");
    EXPECT_EQ(g.get("Loader_Mc:y"), "14");
    EXPECT_EQ(g.get("life1:y"), "-100");
    g.run("wait 1000");
    EXPECT_EQ(g.get("life3:y"), "20");
    EXPECT_EQ(g.get("home_mc:y"), "-100");
    g.run("wait 1000");  // 3.1 s: the HUD is complete
    EXPECT_EQ(g.get("home_mc:y"), "18");
    EXPECT_EQ(g.get("timer_txt:x"), "36");
    g.run("wait 2499");
    EXPECT_EQ(g.get("char_mc:visible"), "false");
    EXPECT_EQ(g.get("boy:visible"), "true");
    g.run("wait 1");  // 5.6 s
    EXPECT_EQ(g.get("char_mc:visible"), "true");
    EXPECT_EQ(g.get("boy:visible"), "false");
    // The countdown starts from the first stage's seconds of the level's tuning.
    EXPECT_EQ(g.number("level.timerCnt"), level::levelTable(level).stages[0].countdownSeconds);
    // The first countdown tick, one second later.
    const double start = g.number("level.timerCnt");
    g.run("wait 999");
    EXPECT_EQ(g.number("level.timerCnt"), start);
    g.run("wait 1");
    EXPECT_EQ(g.number("level.timerCnt"), start - 1);
    EXPECT_EQ(g.get("timer_txt:text"), "\"" + std::to_string(static_cast<int>(start) - 1) + "\"");
    EXPECT_FALSE(g.failed());
  }
}

// The couple is armed 300 ms into the stage but takes no press while hidden.
TEST(Entrance, APressOnTheHiddenCoupleDoesNothing) {
  Game g;
  g.toLevel(1);
  g.run("wait 4000\npressat 640 560\nticks 20\nreleaseat 640 560");
  EXPECT_EQ(g.get("char_mc:frame"), "1");
  EXPECT_EQ(g.get("level.loaderFrame"), "0");
  EXPECT_EQ(g.number("main.levelScore"), 0);
}

// Every later stage: the HUD in place at once, couple and clocks at 200 ms,
// the watchers' step (which hides the blocker) at 300 ms.
TEST(Entrance, TheNextStageStartsWithTheInstantPlacement) {
  Game g;
  g.toPlay(1);
  winStage(g);
  g.run("wait 1200");
  EXPECT_EQ(g.get("action_mc:visible"), "true");
  g.run("click level_pan.next_btn\nwait 199");
  EXPECT_EQ(g.get("char_mc:visible"), "false");
  EXPECT_EQ(g.get("home_mc:y"), "18");
  EXPECT_EQ(g.get("life2:y"), "20");
  g.run("wait 1");
  EXPECT_EQ(g.get("char_mc:visible"), "true");
  EXPECT_EQ(g.number("level.timerCnt"), 100);  // stage 2's time
  EXPECT_EQ(g.get("action_mc:visible"), "true");
  g.run("wait 100");
  EXPECT_EQ(g.get("action_mc:visible"), "false");
}

// Leaving through home during the entrance and coming straight back into the
// same level: the old level's pending steps start nothing, and the new level
// runs exactly one countdown and one play-time clock.
TEST(Entrance, StepsOfALevelLeftDuringItsEntranceStartNothing) {
  Game g;
  g.toLevel(1);
  g.run("wait 2000\nclick home_mc\nwait 200\nclick home_p.yes_btn\nwait 300");
  ASSERT_EQ(g.get("main:label"), "\"start\"");
  g.run("click play_btn\nclick easy\nclick leve1");
  // The old level's couple and clocks would be due 3.4 s from now.
  g.run("wait 5000");
  EXPECT_EQ(g.get("char_mc:visible"), "false");
  g.run("wait 600");
  EXPECT_EQ(g.get("char_mc:visible"), "true");
  const double seconds = g.number("main.tcount");
  g.run("wait 10000");
  EXPECT_EQ(g.number("level.timerCnt"), 70);
  EXPECT_EQ(g.number("main.tcount"), seconds + 10);
  EXPECT_FALSE(g.failed());
}

// Home and "no" during the entrance: the countdown starts with the couple, once.
TEST(Entrance, NoDuringTheEntranceStartsNoExtraCountdown) {
  Game g;
  g.toLevel(2);
  g.run("wait 2000\nclick home_mc\nwait 500\nclick home_p.no_btn\nwait 3100");
  ASSERT_EQ(g.get("char_mc:visible"), "true");
  const double start = g.number("level.timerCnt");
  g.run("wait 10000");
  EXPECT_EQ(g.number("level.timerCnt"), start - 10);
}

// ---------------------------------------------------------------- clocks

TEST(Clocks, TheEightiethTickOfStageOneFailsItAndSceneOneShowsTheTimePanelAtOnce) {
  Game g;
  g.toLevel(1);
  g.run("wait 5600\nwait 79000");
  EXPECT_EQ(g.get("timer_txt:text"), "\"1\"");
  EXPECT_EQ(g.get("level.endVar"), "false");
  g.run("wait 1000");
  EXPECT_EQ(g.get("timer_txt:text"), "\"0\"");
  EXPECT_EQ(g.get("level.endVar"), "true");
  EXPECT_EQ(g.get("levelfail:frame"), "2");
  g.run("wait 100");
  EXPECT_GT(g.number("levelfail:y"), -700);  // sliding in already
  const double seconds = g.number("main.tcount");
  g.run("wait 5000");
  EXPECT_EQ(g.get("levelfail:y"), "185");
  EXPECT_EQ(g.number("main.tcount"), seconds);  // the play-time clock stopped
  EXPECT_EQ(g.get("timer_txt:text"), "\"0\"");
}

// Scenes 2-4: the banner comes in (0.7 s), stays (1 s) and leaves (0.7 s);
// only then does the fail panel start to slide in.
TEST(Clocks, ScenesTwoToFourShowTheTimeUpBannerFirst) {
  for (int level : {2, 3, 8}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Game g;
    g.toLevel(level);
    g.run("wait 5600\nset level.timerCnt 1\nwait 1000");
    EXPECT_EQ(g.get("level.endVar"), "true");
    g.run("wait 1700");
    EXPECT_EQ(g.get("timeUp_mc:y"), "300");
    EXPECT_EQ(g.get("levelfail:y"), "-700");
    g.run("wait 690");
    EXPECT_EQ(g.get("levelfail:y"), "-700");
    g.run("wait 100");
    EXPECT_EQ(g.get("timeUp_mc:y"), "-900");
    EXPECT_GT(g.number("levelfail:y"), -700);
    EXPECT_EQ(g.get("levelfail:frame"), "1");
  }
}

// A pause loses the ticks that fall in it and keeps the rhythm.
TEST(Clocks, APauseOfThreeAndAHalfSecondsLosesThreeOrFourTicks) {
  struct Case {
    int offsetMs;  // where the pause begins after a countdown tick
    int lost;
  };
  for (Case c : {Case{100, 3}, Case{700, 4}}) {
    SCOPED_TRACE("offset " + std::to_string(c.offsetMs));
    Game g;
    g.toPlay(1);
    g.run("wait " + std::to_string(900 + c.offsetMs));  // tick 79 was offsetMs ago
    const double before = g.number("level.timerCnt");
    const double seconds = g.number("main.tcount");
    g.run("click pause_mc\nwait 3500\nclick pauseBg_mc.pause_btngea");
    EXPECT_EQ(g.number("level.timerCnt"), before);
    EXPECT_EQ(g.number("main.tcount"), seconds);
    // The first tick that counts again is the one after the lost ones, in
    // the old rhythm.
    const int next = 1000 - c.offsetMs + 1000 * c.lost - 3500;
    g.run("wait " + std::to_string(next - 1));
    EXPECT_EQ(g.number("level.timerCnt"), before);
    g.run("wait 1");
    EXPECT_EQ(g.number("level.timerCnt"), before - 1);
    g.run("wait 5000");
    EXPECT_EQ(g.number("level.timerCnt"), before - 6);
  }
}

TEST(Clocks, PlayTimeTextsOverAnHour) {
  Game g;
  g.toPlay(1);
  struct Case {
    int seconds;
    const char* text;
  };
  for (Case c : {Case{58, "\"00:59\""}, Case{59, "\"01:00\""}, Case{598, "\"09:59\""},
                 Case{5999, "\"100:00\""}}) {
    g.run("set main.tcount " + std::to_string(c.seconds) + "\nwait 1000");
    EXPECT_EQ(g.get("time_txt:text"), c.text) << c.seconds;
  }
}

TEST(Clocks, AFailureAndARetryLeaveOnePlayTimeClock) {
  Game g;
  g.toPlay(3);
  g.run("set level.timerCnt 1\nwait 9000");  // time-up, banner, panel in place
  ASSERT_EQ(g.get("levelfail:y"), "185");
  g.run("click levelfail.try_btn\nwait 300");
  ASSERT_EQ(g.get("char_mc:visible"), "true");
  const std::string slot = secondsSlot(g);
  const double seconds = g.number(slot);
  g.run("wait 20000");
  EXPECT_EQ(g.number(slot), seconds + 20);
  EXPECT_EQ(g.number("level.levels"), 1);
}

// ---------------------------------------------------------------- pause and home

TEST(Pause, TheCoupleStopsKissingAndTheMeterWaitsForTheNextPress) {
  Game g;
  g.toPlay(1);
  g.run("press char_mc\nticks 10\nclick pause_mc");
  EXPECT_EQ(g.get("char_mc:frame"), "1");
  EXPECT_EQ(g.get("pauseBg_mc:visible"), "true");
  const std::string fill = g.get("level.loaderFrame");
  // The overlay covers the scene and the HUD; its own button resumes.
  g.run("wait 10000\nclick pauseBg_mc.pause_btngea\nwait 2000");
  EXPECT_EQ(g.get("pauseBg_mc:visible"), "false");
  EXPECT_EQ(g.get("level.loaderFrame"), fill);
  EXPECT_EQ(g.get("char_mc:frame"), "1");
  EXPECT_EQ(g.number("level.timerCnt"), 80 - 2);
}

TEST(Pause, ACaughtCoupleStaysCaught) {
  Game g;
  g.toPlay(1);
  g.run("set level.caughtVar true\npress char_mc\nticks 1\nset level.caughtVar false");
  ASSERT_EQ(g.get("char_mc:frame"), "3");
  g.run("click pause_mc");
  EXPECT_EQ(g.get("char_mc:frame"), "3");
}

TEST(Pause, ResumeRestartsTheMusicUnlessMuted) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "sound on");
    Game g;
    g.toPlay(4);
    if (muted) g.run("click mute_mc");
    g.run("log\nclick pause_mc");
    EXPECT_NE(Game::join(g.run("log")).find("sound-stop-all"), std::string::npos);
    g.run("click pauseBg_mc.pause_btngea");
    const std::string log = Game::join(g.run("log"));
    EXPECT_EQ(log.find("music-start") != std::string::npos, !muted) << log;
  }
}

TEST(Home, NoContinuesTheCountdownAndCountsThePanelsTimeAsPlayTime) {
  Game g;
  g.toPlay(5);
  g.run("wait 2400");  // two ticks, 500 ms into the third second
  const double left = g.number("level.timerCnt");
  const double seconds = g.number("main.tcount1");
  g.run("click home_mc\nwait 4000");
  EXPECT_EQ(g.get("home_p:visible"), "true");
  EXPECT_EQ(g.number("level.timerCnt"), left);
  g.run("click home_p.no_btn");
  EXPECT_EQ(g.get("home_p:visible"), "false");
  g.run("wait 999");
  EXPECT_EQ(g.number("level.timerCnt"), left);
  g.run("wait 1");
  EXPECT_EQ(g.number("level.timerCnt"), left - 1);
  EXPECT_EQ(g.number("main.tcount1"), seconds + 5);
}

TEST(Home, YesShowsTheTitleAndKeepsThePlayTimeSaved) {
  Game g;
  g.toPlay(7);
  g.run("wait 3000\nclick home_mc\nwait 1000\nclick home_p.yes_btn\nwait 299");
  EXPECT_EQ(g.get("main:label"), "\"gamepage\"");
  g.run("wait 1");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  const double seconds = g.number("main.tcount5");
  EXPECT_EQ(seconds, 4);
  g.run("wait 10000");
  EXPECT_EQ(g.number("main.tcount5"), seconds);
  // The play time reached the store: a new start on the same data reads it.
  g.run("relaunch\nwait 4400");
  EXPECT_EQ(g.number("main.tcount5"), seconds);
}

// After "yes" the input blocker is down for the 300 ms before the level
// goes; the stage panel that stands there must not start the next stage.
TEST(Home, AfterYesTheStandingPanelStartsNoStage) {
  Game g;
  g.toPlay(1);
  winStage(g);
  g.run("wait 1200");  // the panel stands, its next button armed
  const double left = g.number("level.timerCnt");
  g.run(
      "click home_mc\nwait 1000\nclick home_p.yes_btn\nwait 50\nclick level_pan.next_btn\nwait "
      "200");
  EXPECT_EQ(g.get("main:label"), "\"gamepage\"");
  EXPECT_EQ(g.number("level.timerCnt"), left) << "no countdown of a new stage";
  EXPECT_EQ(g.get("level.char_mc:visible"), "true")
      << "the couple of the won stage, not hidden by a start";
  g.run("wait 50");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
}

// A level that leaves the display moves nothing more: the home panel's slide,
// still under way when "yes" was pressed, stops with it.
TEST(Home, TheLevelLeftStopsItsSlides) {
  Game g;
  g.toPlay(2);
  g.run("click home_mc\nwait 100\nclick home_p.yes_btn\nwait 300");
  ASSERT_EQ(g.get("main:label"), "\"start\"");
  const std::string y = g.get("level.home_p:y");
  g.run("wait 700");
  EXPECT_EQ(g.get("level.home_p:y"), y);
}

// ---------------------------------------------------------------- completion

TEST(Completion, ThePanelShowsScorePlusSecondsLeftAndKeepsTheSlot) {
  Game g;
  g.toPlay(3);
  g.run("set main.levelScore4 249\nset level.timerCnt 38\nwait 1000\nlog");
  ASSERT_EQ(g.number("level.timerCnt"), 37);
  winStage(g);  // one tick of kissing: 250
  g.run("wait 100");
  EXPECT_EQ(g.get("level_pan.score_txt:text"), "\"287\"");
  EXPECT_EQ(g.number("main.levelScore4"), 250);
  const double seconds = g.number("main.tcount4");
  g.run("wait 3000");
  EXPECT_EQ(g.number("main.tcount4"), seconds);
  EXPECT_EQ(g.get("level_pan:y"), "185");
  const std::string log = Game::join(g.run("log"));
  EXPECT_NE(log.find("interstitial"), std::string::npos) << log;
  // The score reached the store at once.
  g.run("relaunch\nwait 4400");
  EXPECT_EQ(g.number("main.levelScore4"), 250);
}

TEST(Completion, NextPressedTwiceStartsTheNextStageOnce) {
  Game g;
  g.toPlay(1);
  winStage(g);
  g.run("wait 1200\nclick level_pan.next_btn\nwait 50\nclick level_pan.next_btn\nwait 250");
  EXPECT_EQ(g.number("level.levels"), 2);
  EXPECT_EQ(g.number("level.timerCnt"), 100);
  g.run("wait 10000");
  EXPECT_EQ(g.number("level.timerCnt"), 90);
}

TEST(Completion, ANextPressWhileThePanelSlidesInIsIgnored) {
  Game g;
  g.toPlay(1);
  winStage(g);
  g.run("wait 600\nclick level_pan.next_btn\nwait 1000");
  EXPECT_EQ(g.number("level.timerCnt"), 80);  // stage 2 (100 s) did not start
  EXPECT_EQ(g.get("level_pan:y"), "185");
  g.run("click level_pan.next_btn\nwait 200");
  EXPECT_EQ(g.number("level.timerCnt"), 100);
}

struct LevelEnd {
  int level;
  double returnMs;     // from the full meter to the return screen
  const char* screen;  // the return screen
  const char* unlock;  // the mode's unlock count
  int unlocked;        // its value afterwards (it was the level's number)
};

void PrintTo(const LevelEnd& c, std::ostream* os) { *os << "level " << c.level; }

class LevelCompletion : public testing::TestWithParam<LevelEnd> {};

// Four stages won in a row; the fourth leads to the return screen, with the
// next level unlocked and no stage panel or interstitial.
TEST_P(LevelCompletion, FourthStageUnlocksAndReturns) {
  const LevelEnd& c = GetParam();
  Game g;
  g.toPlay(c.level);
  g.run(std::string("set ") + c.unlock + " " + std::to_string(c.level));
  for (int s = 1; s <= 3; ++s) winAndPressOn(g);
  ASSERT_EQ(g.number("level.levels"), 4);
  const std::string seconds = secondsSlot(g);
  g.run("log");
  winStage(g);
  const int shownMs = static_cast<int>(c.returnMs) - 3000;  // the panel in place
  g.run("wait " + std::to_string(shownMs));
  EXPECT_EQ(g.get("stage_mc:y"), "185");
  g.run("wait " + std::to_string(static_cast<int>(c.returnMs) - shownMs - 5));
  EXPECT_EQ(g.get("main:label"), "\"gamepage\"");
  g.run("wait 40");
  EXPECT_EQ(g.get("main:label"), std::string("\"") + c.screen + "\"");
  EXPECT_EQ(g.number(c.unlock), c.unlocked);
  const std::string log = Game::join(g.run("log"));
  EXPECT_EQ(log.find("interstitial"), std::string::npos) << log;
  const double t = g.number(seconds);
  g.run("wait 5000");
  EXPECT_EQ(g.number(seconds), t);
  EXPECT_FALSE(g.failed());
}

INSTANTIATE_TEST_SUITE_P(
    EveryLevel, LevelCompletion,
    testing::Values(LevelEnd{1, 4100, "select_page", "main.selectCnt", 2},
                    LevelEnd{2, 4120, "select_page", "main.selectCnt", 3},
                    LevelEnd{3, 4100, "select_page", "main.selectCnt", 4},
                    LevelEnd{4, 4100, "select_page", "main.selectCnt", 4},
                    LevelEnd{5, 4100, "select_page1", "main.selectCnt1", 6},
                    LevelEnd{6, 4120, "select_page1", "main.selectCnt1", 7},
                    LevelEnd{7, 4100, "select_page1", "main.selectCnt1", 8},
                    LevelEnd{8, 4100, "gameEnds", "main.selectCnt1", 8}));

// A whole level from the title to its return screen, as a player would play
// it, with the script standing in for the watchers: stage 2 loses a life to a
// look, stage 3 is failed by three catches and retried.
TEST(Completion, LevelOnePlayedThroughWithCatches) {
  Game g;
  level::installWatchers(g.session().runtime(), {});
  g.run("wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 5700");
  auto kissToTheEnd = [&](int stage) {
    for (int i = 0; i < 20 && g.number("level.levels") == stage; ++i) g.kiss(60);
  };
  kissToTheEnd(1);
  ASSERT_EQ(g.number("level.levels"), 2);
  g.run("wait 1200\nclick level_pan.next_btn\nwait 300");

  g.kiss(30);
  g.run("press char_mc\nticks 5\nset level.caughtVar1 true\nticks 1\nset level.caughtVar1 false\n"
        "release");
  EXPECT_EQ(g.number("level.lifeCnt"), 1);
  kissToTheEnd(2);
  ASSERT_EQ(g.number("level.levels"), 3);
  g.run("wait 1200\nclick level_pan.next_btn\nwait 300");

  g.run("set level.caughtVar true");
  for (int i = 0; i < 3; ++i) g.kiss(1);
  g.run("set level.caughtVar false\nwait 1000");
  EXPECT_EQ(g.get("level.endVar"), "true");
  g.run("wait 1200\nclick levelfail.try_btn\nwait 300");
  EXPECT_EQ(g.number("level.levels"), 3);
  EXPECT_EQ(g.number("level.lifeCnt"), 0);
  kissToTheEnd(3);
  ASSERT_EQ(g.number("level.levels"), 4);
  g.run("wait 1200\nclick level_pan.next_btn\nwait 300");

  kissToTheEnd(4);
  EXPECT_EQ(g.number("level.levels"), 5);
  g.run("wait 4200");
  EXPECT_EQ(g.get("main:label"), "\"select_page\"");
  EXPECT_EQ(g.number("main.selectCnt"), 2);
  EXPECT_GT(g.number("main.levelScore"), 1800);
  EXPECT_FALSE(g.failed()) << g.diagnostics();
  // What the level earned is on the device.
  g.run("relaunch\nwait 4400");
  EXPECT_EQ(g.number("main.selectCnt"), 2);
  EXPECT_GT(g.number("main.levelScore"), 1800);
}

}  // namespace
