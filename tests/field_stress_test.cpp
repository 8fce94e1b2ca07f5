// Every field that `set` can write, in every field table (the shell, the
// preloader, the more-games panel, each scene's level, its tuning tables and
// its watchers), at the ends of what `set` takes and with lists of entries
// that no table holds, then played on through the places that use it. Each
// `set` either takes the value or prints the one standard refusal, and the
// game plays on: its clock moves exactly as the script says. Under ASan +
// UBSan (CI) a read outside a list or table, or an overflowing sum, fails the
// test.
//
// The fields are listed from the tables themselves, so a field added later is
// stressed with no change here.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "art/layout.h"
#include "game_fixture.h"
#include "runtime/fields.h"
#include "runtime/json.h"

using testing_game::Game;

namespace {

// Numbers at the ends of the range and around every count, index and frame
// the game uses, the timer id range, flags, and lists. A value that the
// field's kind refuses is not played on (a refused line changes nothing).
const char* const kValues[] = {
    "-134217727", "-1",    "0",  "0.5", "1",         "3",     "4",   "134217727",
    "4294967295", "true",  "false", "[]", "[0]", "[-100000]", "[4]", "[134217727]",
    "[3, 1, 2, 2, 3, 1, 1]", "[3, 2, 1, 3, 2, 1, 4, 0]",
};

std::vector<std::string> fieldNames(rt::DisplayObject* holder) {
  auto* hf = dynamic_cast<rt::HasFields*>(holder);
  return hf ? hf->fields().names() : std::vector<std::string>{};
}

// The milliseconds a script's `wait` lines add up to.
double waited(const std::string& script) {
  double ms = 0;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("wait ", 0) == 0) ms += std::stod(line.substr(5));
  return ms;
}

const char* const kWatcherHits[] = {"man1.hit",     "man2.hit",     "man3.hit",
                                    "Rchar_mc1.hit", "Rchar_mc2.hit", "Rchar_mc3.hit",
                                    "Lchar_mc1.hit", "Lchar_mc2.hit", "Lchar_mc3.hit"};

// Runs a script in which the line "press-watchers" clicks every watcher that
// takes presses at that moment.
void runStage(Game& g, const std::string& script) {
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    if (line != "press-watchers") {
      g.run(line);
      continue;
    }
    for (const char* hit : kWatcherHits)
      if (g.get(std::string(hit) + ":button") == "true") g.run(std::string("click ") + hit);
  }
}

// Runs a script (see runStage) and checks that the clock moved by exactly its waits.
void play(Game& g, const std::string& script, const std::string& what) {
  const double before = g.number("clock:ms");
  runStage(g, script);
  ASSERT_NEAR(g.number("clock:ms") - before, waited(script), 1e-6) << what;
}

// Sets NAME to TEXT: true if taken; a refusal must be the one standard line.
bool setOrRefuse(Game& g, const std::string& name, const std::string& text) {
  const auto out = g.run("set " + name + " " + text);
  if (out.empty()) return true;
  EXPECT_EQ(Game::join(out), "{\"error\":\"cannot set " + name + " to " + text + "\"}\n");
  return false;
}

// Sets NAME to each value in turn; after each value taken, `before` (which
// may end what NAME meant), NAME set again, and `after`.
void stress(Game& g, const std::string& name, const std::string& before,
            const std::string& after) {
  for (const char* v : kValues) {
    if (!setOrRefuse(g, name, v)) continue;
    play(g, before, name + " " + v);
    g.run(std::string("set ") + name + " " + v);
    play(g, after, name + " " + v);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A failure of the stage and its retry: the stage starts again, its
// watchers 300 ms after the press on the try button.
const std::string kRestartStage =
    "set level.lifeCnt 3\nset level.caughtVar true\npress char_mc\nwait 40\nrelease\n"
    "wait 2100\nclick levelfail.try_btn\nwait 300";

// The first 3.2 s of a running difficult stage: the onlookers' choice, a
// kiss, the first announcement of a peeker (2 s) and its showing (3.1 s);
// then a press on every peeker and onlooker that takes presses.
const std::string kPlayStage = "press char_mc\nwait 700\nrelease\nwait 2500\npress-watchers";

// After a field's values: the last value it took in place for 15 s more of
// play (the peekers' next announcements, the onlookers' crossings), the stage
// won and the next one played, pause and resume, home and its "yes", the
// title, and into a level again.
const std::string kStageTail =
    "wait 15000\n" + kPlayStage + "\n" +
    "set level.loaderFrame 89.9\npress char_mc\nwait 40\nrelease\nwait 1300\n"
    "click level_pan.next_btn\nwait 300\n" + kPlayStage + "\n" +
    "click pause_mc\nwait 500\nclick pauseBg_mc.pause_btngea\nwait 500\n"
    "click home_mc\nwait 1100\nclick home_p.yes_btn\nwait 100\n"
    "click play_btn\nclick diff\nclick leve8\nwait 5700";

class LevelFields : public testing::TestWithParam<int> {};

TEST_P(LevelFields, EveryValueSetIsTakenOrRefusedAndTheStagePlaysOn) {
  const int n = GetParam();
  // A game in the third stage of level n, 300 ms in (its watchers started).
  auto inStage = [n] {
    auto g = std::make_unique<Game>();
    g->toStage(n, 3);
    g->run("wait 300");
    return g;
  };
  const std::vector<std::string> names =
      fieldNames(inStage()->session().shell().flow.runningLevel.get());
  ASSERT_GT(names.size(), 30u);  // the level's, its tables' and its watchers' fields
  for (const std::string& f : names) {
    SCOPED_TRACE("level " + std::to_string(n) + " field " + f);
    std::unique_ptr<Game> g = inStage();
    stress(*g, "level." + f, kRestartStage, kPlayStage);
    if (HasFatalFailure()) return;
    play(*g, kStageTail, "the tail");
  }
}

// The difficult levels, one per scene (their peekers come after 2 s), played
// from their third stage: both sides in the park, one side and peekers in
// scenes 2 and 4, peekers alone in scene 3.
INSTANTIATE_TEST_SUITE_P(Scenes, LevelFields, testing::Values(5, 6, 7, 8));

// A short round through the shell's screens: both modes, the start of level
// 1 and home's "yes" back to the title.
const std::string kShellRound =
    "click play_btn\nclick diff\nclick play_btn\nclick easy\nclick leve1\nwait 5700\n"
    "press char_mc\nwait 100\nrelease\nclick home_mc\nwait 1100\nclick home_p.yes_btn\nwait 100";

// After each field: the more-games panel, and level 8 won to the end screen
// and played again.
const std::string kShellTail =
    "click moreGames_btn\nwait 800\nclick gamesPanel_mc.up_mc\nwait 600\n"
    "click gamesPanel_mc.down_mc\nwait 600\nclick gamesPanel_mc.close_mc\nwait 800\n"
    "click play_btn\nclick diff\nclick leve8\nwait 5700\n"
    "set level.level_inc 4\nset level.loaderFrame 89.9\npress char_mc\nwait 40\nrelease\n"
    "wait 5000\nclick playagain_btn\nwait 100";

TEST(ShellFields, EveryValueSetIsTakenOrRefusedAndTheScreensPlayOn) {
  Game g;
  const auto preloader = fieldNames(g.session().shell().find("preloader_mc"));
  ASSERT_FALSE(preloader.empty());
  // The preloader's fields while it waits, then on to the title.
  for (const std::string& f : preloader) {
    SCOPED_TRACE("preloader field " + f);
    Game p;
    stress(p, "main.preloader_mc." + f, "wait 100", "wait 100");
    play(p, "wait 4400\n" + kShellRound, f);
  }
  g.toTitle();

  const auto shell = fieldNames(&g.session().shell());
  const auto panel = fieldNames(g.session().shell().find("gamesPanel_mc"));
  ASSERT_GT(shell.size(), 30u);
  ASSERT_FALSE(panel.empty());
  for (const std::string& f : shell) {
    SCOPED_TRACE("shell field " + f);
    g.run("set main.selectCnt 4\nset main.selectCnt1 8");
    stress(g, "main." + f, "", kShellRound);
    if (HasFatalFailure()) return;
    play(g, kShellTail, f);
  }
  for (const std::string& f : panel) {
    SCOPED_TRACE("panel field " + f);
    stress(g, "main.gamesPanel_mc." + f, "", kShellTail);
  }
}

// The peeker order takes peeker numbers only; the numbers it takes are the
// ones the indicator announces (its spot is that peeker's).
TEST(PeekerOrder, TakesOnlyPeekerNumbers) {
  Game g;
  g.toPlay(6, true);  // scene 2; the first announcement 2 s after the watchers' start
  EXPECT_TRUE(setOrRefuse(g, "level.genArray", "[3, 1, 2]"));
  for (const char* bad : {"[4]", "[0]", "[-100000]", "[1, 2, 2147483647]", "[1, 3, -1]"})
    EXPECT_FALSE(setOrRefuse(g, "level.genArray", bad)) << bad;
  EXPECT_EQ(g.get("level.genArray"), "[3,1,2]");
  g.run("wait 2000");
  const layout::Place& man3 = layout::kPeekerSpots[0][2];
  EXPECT_EQ(g.get("indicator_mcc:x"), rt::jsonNumber(man3.x));
  EXPECT_EQ(g.get("indicator_mcc:y"), rt::jsonNumber(man3.y));
  g.run("wait 1100");
  EXPECT_EQ(g.get("level.valustor"), "3");
}

}  // namespace
