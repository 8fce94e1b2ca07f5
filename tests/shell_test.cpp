// The shell's screens and screen flow, driven as a player and a test script
// would: through the console.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "game_fixture.h"

using testing_game::Game;

TEST(ShellStartUp, PreloaderHandsOverToTheTitleAndServicesAreAskedFor) {
  Game g;
  // A fresh game still stands on the preloader, so this and the log must be read before toTitle()
  // moves on to frame 3.
  EXPECT_EQ(g.get("main:frame"), "1");
  // The whole log comes back as one line holding a JSON array, and reading it empties it. Later
  // tests use a bare "log" command to discard earlier entries.
  auto log = g.run("log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("\"type\":\"banner\""), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("\"width\":320,\"height\":50"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("\"keep-awake\""), std::string::npos) << log[0];
  g.toTitle();
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  EXPECT_EQ(g.get("main:frame"), "3");
}

// Expected scales are the screen size over the 1280x810 design size, each axis on its own:
// 1920x810 gives 1920/1280 = 1.5 across and 810/810 = 1 down.
struct ScaleCase {
  int w, h;
  double sx, sy;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print the parameter in
// failure messages, so it must stay in the same namespace as ScaleCase.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ShellScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ShellScale, FirstResizeSetsTheScaleAndLaterOnesChangeNothing) {
  const ScaleCase c = GetParam();
  Game g;
  g.run("resize " + std::to_string(c.w) + " " + std::to_string(c.h));
  // A dot path reads a stored variable and a colon path a property such as the applied scale. Both
  // are checked, so the computed factor must also reach the canvas.
  EXPECT_DOUBLE_EQ(g.number("main._scaleFactorX"), c.sx);
  EXPECT_DOUBLE_EQ(g.number("main._scaleFactorY"), c.sy);
  EXPECT_DOUBLE_EQ(g.number("main:scaleX"), c.sx);
  EXPECT_DOUBLE_EQ(g.number("main:scaleY"), c.sy);
  // Recomputing here would give about 0.63 by 1.58, which matches none of the cases, so a second
  // scaling cannot go unnoticed.
  g.run("resize 810 1280");  // a rotation
  EXPECT_DOUBLE_EQ(g.number("main:scaleX"), c.sx);
  EXPECT_DOUBLE_EQ(g.number("main:scaleY"), c.sy);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShellScale,
                         ::testing::Values(ScaleCase{1280, 810, 1, 1}, ScaleCase{2560, 1620, 2, 2},
                                           ScaleCase{1920, 810, 1.5, 1},
                                           ScaleCase{1024, 768, 0.8, 768.0 / 810}));

TEST(ShellScale, PressesLandOnTheStretchedCanvas) {
  Game g;
  g.run("resize 2560 1620");
  g.toTitle();
  // pressat takes design units: the play button's own place reaches it.
  double x = g.number("play_btn:x"), y = g.number("play_btn:y");
  g.run("pressat " + std::to_string(x) + " " + std::to_string(y));
  EXPECT_EQ(g.get("main:label"), "\"Mode_page\"");
}

// The count is the number of the highest open level, not how many are open: selectCnt1=7 opens
// leve5 to leve7. Entry i of unlocked belongs to leve1+i on the easy page and leve5+i on the
// difficult one.
struct UnlockCase {
  bool difficult;
  double count;
  std::vector<bool> unlocked;  // leve1..4 or leve5..8
};

void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << (c.difficult ? "selectCnt1=" : "selectCnt=") << c.count;
}

class ShellUnlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(ShellUnlock, SelectScreenEnablesTheButtonsUpToTheCount) {
  const UnlockCase c = GetParam();
  Game g;
  // The count has to be set before the select screen is entered, because the buttons take their
  // looks on entry.
  g.run(std::string("set main.") + (c.difficult ? "selectCnt1 " : "selectCnt ") +
        std::to_string(c.count));
  g.toSelect(c.difficult);
  EXPECT_EQ(g.get("main:label"), c.difficult ? "\"select_page1\"" : "\"select_page\"");
  const int first = c.difficult ? 5 : 1;
  for (int i = 0; i < 4; ++i) {
    std::string b = "leve" + std::to_string(first + i);
    // Frame 2 is the unlocked look and frame 1 the locked one. The button flag is checked
    // separately from the look.
    EXPECT_EQ(g.get(b + ":frame"), c.unlocked[i] ? "2" : "1") << b;
    EXPECT_EQ(g.get(b + ":button"), c.unlocked[i] ? "true" : "false") << b;
  }
  // A locked button ignores presses; the first unlocked one starts its level.
  if (!c.unlocked[3]) {
    // Levels open in order, so the last button is locked whenever any is. Staying on frame 5 or 6
    // means the select page did not change.
    g.run("press leve" + std::to_string(first + 3));
    EXPECT_EQ(g.get("main:frame"), c.difficult ? "6" : "5");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ShellUnlock,
    ::testing::Values(UnlockCase{false, 1, {true, false, false, false}},
                      UnlockCase{false, 3, {true, true, true, false}},
                      UnlockCase{false, 4, {true, true, true, true}},
                      UnlockCase{true, 5, {true, false, false, false}},
                      UnlockCase{true, 7, {true, true, true, false}}));

// The difficult pick goes to nos1 and lev, while nos belongs to the easy page. Presetting nos to
// 3, a value this press would not produce, shows that it is left alone.
TEST(ShellLevelSelection, Leve7CreatesLevel7AndKeepsTheEasyPick) {
  Game g;
  g.run("set main.selectCnt1 8\nset main.nos 3");
  g.toSelect(true);
  g.run("press leve7");
  EXPECT_EQ(g.get("main:label"), "\"gamepage\"");
  EXPECT_EQ(g.get("main.lev"), "7");
  EXPECT_EQ(g.get("main.nos1"), "7");
  EXPECT_EQ(g.get("main.nos"), "3");
  EXPECT_EQ(g.get("main.bgClip"), "\"level7\"");
  EXPECT_EQ(g.get("level:label"), "\"play\"");
  EXPECT_EQ(g.get("main.stop_var"), "false");
  EXPECT_FALSE(g.failed());
}

TEST(ShellLevelSelection, EachVisitReappliesTheUnlockedLooks) {
  Game g;
  g.toSelect(false);
  EXPECT_EQ(g.get("leve2:frame"), "1");
  g.run("press leve1");
  // The count changes while the game screen is up, so leve2 can only turn to frame 2 if
  // re-entering the page reads the count again.
  g.run("set main.selectCnt 2");
  // Back on the select screen (as after a completed level).
  g.session().shell().gotoAndStop("select_page");
  EXPECT_EQ(g.get("leve2:frame"), "2");
  EXPECT_EQ(g.get("leve3:frame"), "1");
}

TEST(ShellHover, OverAndOutLeaveTheButtonAsItWas) {
  Game g;
  g.toSelect(false);
  g.run("over leve1");
  EXPECT_EQ(g.get("leve1:glow"), "true");
  EXPECT_DOUBLE_EQ(g.number("leve1:scaleX"), 1.1);
  EXPECT_DOUBLE_EQ(g.number("leve1:scaleY"), 1.2);
  g.run("out leve1");
  EXPECT_EQ(g.get("leve1:glow"), "false");
  EXPECT_DOUBLE_EQ(g.number("leve1:scaleX"), 1);
  EXPECT_DOUBLE_EQ(g.number("leve1:scaleY"), 1);
  // A locked button has no hover effect.
  g.run("over leve2");
  EXPECT_EQ(g.get("leve2:glow"), "false");
  EXPECT_DOUBLE_EQ(g.number("leve2:scaleX"), 1);
}

// One cycle lasts 1400 ms: 500 growing, 200 held, 500 shrinking, and the remaining 200 at rest.
// The checks fall at 500, 700, 1200 and 2600 ms, the last being 1200 ms into the second cycle.
TEST(ShellModeChoice, ButtonsPulseEndlessly) {
  Game g;
  g.toTitle();
  g.run("click play_btn");
  const double t0 = g.number("clock:ms");
  g.run("wait 500");  // end of the forward half: +0.06
  EXPECT_NEAR(g.number("easy:scaleX"), 1.06, 1e-9);
  g.run("wait 200");  // the hold
  EXPECT_NEAR(g.number("diff:scaleY"), 1.06, 1e-9);
  g.run("wait 500");  // back
  EXPECT_NEAR(g.number("easy:scaleX"), 1.0, 1e-9);
  g.run("wait 1400");  // a whole cycle later, the same
  EXPECT_NEAR(g.number("easy:scaleX"), 1.0, 1e-9);
  // The waits add up to 500 + 200 + 500 + 1400 = 2600 ms, so the game clock must advance by
  // exactly what was asked.
  EXPECT_NEAR(g.number("clock:ms") - t0, 2600, 1e-6);
}

TEST(ShellInterstitial, FirstCallLoadsALaterCallShowsTheLoadedAdvert) {
  Game g;
  g.toTitle();
  // Drops the start-up entries so that the next log holds only what offerInterstitial() causes.
  g.run("log");
  app::Shell& sh = g.session().shell();
  sh.offerInterstitial();
  auto first = g.run("log");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0].find("\"interstitial-load\""), std::string::npos) << first[0];
  EXPECT_EQ(first[0].find("interstitial-show"), std::string::npos) << first[0];
  sh.offerInterstitial();  // not ready yet: loads again, shows nothing
  EXPECT_EQ(g.run("log")[0].find("interstitial-show"), std::string::npos);
  // Stands in for the advert service reporting that the load has finished; only after this does an
  // offer show anything.
  g.run("ad-ready");
  sh.offerInterstitial();
  auto shown = g.run("log");
  EXPECT_NE(shown[0].find("\"interstitial-show\""), std::string::npos) << shown[0];
  // The advert swallows presses until it is closed.
  g.run("press play_btn");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  g.run("click ads.interstitial.close_btn\nclick play_btn");
  EXPECT_EQ(g.get("main:label"), "\"Mode_page\"");
}

TEST(ShellPlayAgain, OnlyTheLevelNumberGoesBackAndTheMusicStops) {
  Game g;
  // Values differ from what a reset would leave, so a wider reset shows up. The 75 in tcount5 is
  // in seconds and appears as 01:15.
  g.run("set main.levelScore3 120\nset main.tcount5 75\nset main.selectCnt 3\nset main.lev 8");
  g.toTitle();
  g.session().shell().gotoAndStop("gameEnds");
  EXPECT_EQ(g.get("endscore_txt:text"), "\"120\"");
  EXPECT_EQ(g.get("score_txt1:text"), "\"01:15\"");
  // The title has already been visited once, so its entries are cleared here to leave only those
  // made by the play-again press.
  g.run("log");
  g.run("press playagain_btn");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  EXPECT_EQ(g.get("main.lev"), "1");
  EXPECT_EQ(g.get("main.levelScore3"), "120");
  EXPECT_EQ(g.get("main.tcount5"), "75");
  EXPECT_EQ(g.get("main.selectCnt"), "3");
  auto log = g.run("log")[0];
  // All sound stops, then the title starts the tune afresh.
  EXPECT_LT(log.find("sound-stop-all"), log.find("music-start")) << log;
  // A single copy shows that returning to the title does not lay a second tune over the first.
  EXPECT_EQ(g.get("sound:copies"), "1");
}

// This button acts on release, unlike play_btn or the level buttons, which respond to the press
// alone.
TEST(ShellDeveloperPage, ClickOpensTheConfiguredAddressOnly) {
  Game g;
  g.toTitle();
  g.run("log\npress more_btn");
  EXPECT_EQ(g.run("log")[0], "[]");  // a press alone is not a click
  g.run("release");
  auto log = g.run("log")[0];
  EXPECT_NE(log.find("\"type\":\"open-url\""), std::string::npos) << log;
  EXPECT_NE(log.find("https://"), std::string::npos) << log;
}

TEST(ShellGameScreen, EveryVisitCreatesANewLevel) {
  Game g;
  g.toSelect(false);
  g.run("press leve1");
  app::Shell& sh = g.session().shell();
  // A borrowed pointer: flow.runningLevel owns the level, so first may be dereferenced only until
  // the next visit replaces it. After that it serves for comparison alone.
  auto* first = sh.flow.runningLevel.get();
  sh.gotoAndStop("select_page");
  EXPECT_EQ(g.get("main.bgClip"), "\"level1\"");  // kept until the next visit
  EXPECT_FALSE(first->onStage());
  g.run("press leve1");
  EXPECT_NE(sh.flow.runningLevel.get(), first);
  EXPECT_TRUE(sh.flow.runningLevel->onStage());
}
