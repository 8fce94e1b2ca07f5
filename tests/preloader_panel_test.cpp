// The preloader's hand-over, the more-games panel's scrolling, links and
// close, and the clock's promise that one long step equals many short ones.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/shell.h"
#include "game_fixture.h"
#include "runtime/runtime.h"
#include "settings.h"

using testing_game::Game;

namespace {

// ---------------------------------------------------------------- preloader

TEST(Preloader, LoadedAtOnceHandsOverOnTheHundredthTickAndShowsTheTitleASecondLater) {
  Game g;
  g.run("ticks 99");
  EXPECT_EQ(g.get("preloader_mc.loadedval"), "99");
  EXPECT_EQ(g.get("preloader_mc.txtPerct"), "100");
  EXPECT_EQ(g.get("preloader_mc.loadingVar"), "false");
  g.run("ticks 1");
  EXPECT_EQ(g.get("preloader_mc.loadedval"), "100");
  EXPECT_EQ(g.get("preloader_mc.loadingVar"), "true");
  const double handOverStart = g.number("clock:ms");
  g.run("wait 999.9");
  EXPECT_EQ(g.get("main:frame"), "1");
  // Exactly 1000 ms later the shell plays on from frame 2. That moment is
  // also tick 130, which runs after the timer: frame 2 passes straight on to
  // the title.
  g.run("wait 0.1");
  EXPECT_NEAR(g.number("clock:ms") - handOverStart, 1000, 1e-9);
  EXPECT_EQ(g.get("clock:ticks"), "130");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  g.run("ticks 5");
  EXPECT_EQ(g.get("main:frame"), "3");  // and stops there
}

TEST(Preloader, StuckLoadingWaitsAndGoesOnWhenLoadingDoes) {
  Game g;
  g.run("loading 40\nwait 10000");
  EXPECT_EQ(g.get("preloader_mc.txtPerct"), "40");
  EXPECT_EQ(g.get("preloader_mc.loadedval"), "40");
  EXPECT_EQ(g.get("preloader_mc.loadingVar"), "false");
  EXPECT_EQ(g.get("main:frame"), "1");
  g.run("loading 99.4\nwait 10000");  // 99 % is not enough
  EXPECT_EQ(g.get("preloader_mc.loadedval"), "99");
  EXPECT_EQ(g.get("main:frame"), "1");
  g.run("loading 99.5\nticks 1");  // rounds to 100
  EXPECT_EQ(g.get("preloader_mc.txtPerct"), "100");
  EXPECT_EQ(g.get("preloader_mc.loadingVar"), "true");
  g.run("wait 1100");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
}

TEST(Preloader, TheProgressNeverGoesBackAndTheHandOverHappensOnce) {
  Game g;
  g.run("loading 60\nwait 3000\nloading 20\nwait 1000");
  EXPECT_EQ(g.get("preloader_mc.loadedval"), "60");
  EXPECT_EQ(g.get("preloader_mc.txtPerct"), "20");
  g.run("loading 100\nwait 20000\nlog");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  // Once the title shows nothing brings the preloader back: the tune was
  // started by one arrival at the title only.
  g.run("wait 20000");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  EXPECT_EQ(g.get("sound:copies"), "1");
}

// ---------------------------------------------------------------- more games

class GamesPanel : public testing::Test {
 protected:
  void SetUp() override {
    g.toTitle();
    g.run("click moreGames_btn\nwait 1000");
  }
  double columnY() { return g.number("gamesPanel_mc.clip_mc:y"); }
  Game g;
};

TEST_F(GamesPanel, SlidesInWhenAskedAndStartsWithOnlyTheUpArrow) {
  EXPECT_NEAR(g.number("gamesPanel_mc:y"), 55, 1e-9);
  EXPECT_EQ(g.get("gamesPanel_mc:class"), "\"hhyhhhncopy_449\"");
  EXPECT_EQ(g.get("gamesPanel_mc.up_mc:visible"), "true");
  EXPECT_EQ(g.get("gamesPanel_mc.down_mc:visible"), "false");
  EXPECT_EQ(g.get("gamesPanel_mc.movePanVar"), "false");
  std::string links = g.get("gamesPanel_mc.linkArray");
  EXPECT_EQ(links.rfind("[\"\",", 0), 0u) << links;
}

TEST_F(GamesPanel, AMoveCoversExactly162UnitsInHalfASecondAndLocksOtherMoves) {
  const double y0 = columnY();
  g.run("press gamesPanel_mc.up_mc");
  EXPECT_EQ(g.get("gamesPanel_mc.movePanVar"), "true");
  EXPECT_EQ(g.get("gamesPanel_mc.down_mc:visible"), "true");
  g.run("wait 250\nrelease\npress gamesPanel_mc.up_mc");  // ignored: a move runs
  g.run("wait 249.9");
  EXPECT_EQ(g.get("gamesPanel_mc.movePanVar"), "true");
  g.run("wait 0.1");
  EXPECT_EQ(g.get("gamesPanel_mc.movePanVar"), "false");
  EXPECT_DOUBLE_EQ(columnY(), y0 - 162);
  g.run("wait 1000");
  EXPECT_DOUBLE_EQ(columnY(), y0 - 162);
  g.run("release\npress gamesPanel_mc.down_mc\nwait 500");
  EXPECT_DOUBLE_EQ(columnY(), y0);
}

struct ArrowCase {
  const char* arrow;
  double from;
  double to;  // where the column ends
  bool upShown, downShown;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.arrow << " at " << c.from; }

class GamesPanelArrows : public GamesPanel, public testing::WithParamInterface<ArrowCase> {};

TEST_P(GamesPanelArrows, LimitsDecideTheMoveAndTheArrowsFromThePositionBeforeIt) {
  const ArrowCase& c = GetParam();
  std::ostringstream set;
  set.precision(17);
  set << "set gamesPanel_mc.clip_mc:y " << c.from;
  g.run(set.str());
  g.run(std::string("press gamesPanel_mc.") + c.arrow + "\nwait 600\nrelease");
  EXPECT_DOUBLE_EQ(columnY(), c.to);
  EXPECT_EQ(g.get("gamesPanel_mc.up_mc:visible"), c.upShown ? "true" : "false");
  EXPECT_EQ(g.get("gamesPanel_mc.down_mc:visible"), c.downShown ? "true" : "false");
  EXPECT_EQ(g.get("gamesPanel_mc.movePanVar"), "false");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GamesPanelArrows,
    testing::Values(ArrowCase{"up_mc", -950, -1112, false, true},
                    ArrowCase{"up_mc", -1000, -1000, false, true},
                    ArrowCase{"up_mc", -1200, -1200, false, true},
                    ArrowCase{"up_mc", -900, -1062, true, true},   // -900 is not below -900
                    ArrowCase{"up_mc", -899, -1061, true, true},
                    ArrowCase{"up_mc", 0, -162, true, true}));

TEST_F(GamesPanel, DownArrowLimitsMirrorTheUpArrow) {
  // Shown, then pressed at 1000 (moves, stays) and at 1010 (moves, hides itself).
  for (auto [from, to, downShown] : {std::tuple{1000.0, 1162.0, true}, std::tuple{1010.0, 1172.0, false},
                                     std::tuple{1030.0, 1030.0, false}}) {
    g.run("set gamesPanel_mc.down_mc:visible true\nset gamesPanel_mc.up_mc:visible false");
    g.run("set gamesPanel_mc.clip_mc:y " + std::to_string(from));
    g.run("press gamesPanel_mc.down_mc\nwait 600\nrelease");
    EXPECT_DOUBLE_EQ(columnY(), to) << from;
    EXPECT_EQ(g.get("gamesPanel_mc.down_mc:visible"), downShown ? "true" : "false") << from;
    EXPECT_EQ(g.get("gamesPanel_mc.up_mc:visible"), "true") << from;
  }
}

TEST_F(GamesPanel, EachLinkOpensItsOwnEntry) {
  for (int n : {1, 12, 17}) {
    g.run("log");
    // Scroll the column so that the link is inside the panel's window.
    std::ostringstream set;
    set << "set gamesPanel_mc.clip_mc:y " << 150 - 90.0 * (n - 1);
    g.run(set.str());
    g.run("press gamesPanel_mc.clip_mc.link" + std::to_string(n) + "\nrelease");
    const std::string log = g.run("log")[0];
    const std::string want = std::string(R"({"type":"open-url","url":")") +
                             std::string(settings::kMoreGamesUrls[n - 1]) + "\"}";
    EXPECT_NE(log.find(want), std::string::npos) << "link" << n << ": " << log;
    EXPECT_EQ(log.find("open-url", log.find("open-url") + 1), std::string::npos) << "once";
  }
}

TEST_F(GamesPanel, CloseSlidesThePanelAwayAndAgainLeavesItAway) {
  g.run("click gamesPanel_mc.close_mc\nwait 350");
  const double midway = g.number("gamesPanel_mc:y");
  EXPECT_GT(midway, 55);
  EXPECT_LT(midway, 1500);
  g.run("wait 350");
  EXPECT_DOUBLE_EQ(g.number("gamesPanel_mc:y"), 1500);
  // A second close runs the same slide from where it is: it stays away.
  g.run("click gamesPanel_mc.close_mc\nwait 350");
  EXPECT_DOUBLE_EQ(g.number("gamesPanel_mc:y"), 1500);
  g.run("wait 400");
  EXPECT_DOUBLE_EQ(g.number("gamesPanel_mc:y"), 1500);
  EXPECT_FALSE(g.failed());
  // The title under it takes presses again.
  g.run("click play_btn");
  EXPECT_EQ(g.get("main:label"), "\"Mode_page\"");
}

// ---------------------------------------------------------------- one clock

// Everything a player could see or a rule could read: the display tree with
// frames, places and texts, and every field the console can name.
std::string snapshot(Game& g) {
  std::ostringstream out;
  out.precision(17);
  std::function<void(const rt::DisplayObject&, int)> walk = [&](const rt::DisplayObject& o,
                                                                int depth) {
    out << std::string(depth, ' ') << o.name;
    if (auto* c = dynamic_cast<const rt::Clip*>(&o))
      out << " f" << c->currentFrame() << (c->isPlaying() ? "p" : "s");
    if (auto* t = dynamic_cast<const rt::TextField*>(&o)) out << " '" << t->text << "'";
    out << ' ' << o.x << ',' << o.y << ' ' << o.scaleX << ',' << o.scaleY << ' ' << o.visible
        << '\n';
    for (const auto& ch : o.children()) walk(*ch, depth + 1);
  };
  walk(g.session().runtime().stage(), 0);
  out << g.run("get clock:ms clock:ticks sound:copies main.selectCnt main.mv main.lev main.tot")[0];
  out << g.run("log")[0];
  return out.str();
}

TEST(OneClock, TenSecondsInOneStepEqualsThreeHundredSingleTicks) {
  Game a(testing_game::freshDir("clock-a"), 99), b(testing_game::freshDir("clock-b"), 99);
  // Launch: the preloader, its hand-over and the title with its tweens.
  a.run("wait 10000");
  for (int i = 0; i < 300; ++i) b.run("ticks 1");
  ASSERT_EQ(snapshot(a), snapshot(b));
  // The mode choice pulses, the panel slides: the same again.
  for (Game* g : {&a, &b}) g->run("click moreGames_btn\nwait 100\nclick gamesPanel_mc.up_mc");
  a.run("wait 10000");
  for (int i = 0; i < 300; ++i) b.run("ticks 1");
  ASSERT_EQ(snapshot(a), snapshot(b));
  for (Game* g : {&a, &b}) g->run("click gamesPanel_mc.close_mc\nwait 1000\nclick play_btn");
  a.run("wait 10000");
  for (int i = 0; i < 300; ++i) b.run("ticks 1");
  EXPECT_EQ(snapshot(a), snapshot(b));
  EXPECT_EQ(a.get("main:label"), "\"Mode_page\"");
}

}  // namespace
