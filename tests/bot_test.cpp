// The autoplay bot: it completes a level of every scene headless, it plays
// from what is shown and nothing else, and its skill shows in what it loses.
#include "main/bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "main/options.h"

namespace {

using testing_game::freshDir;
using testing_game::Game;

// Lets the bot play on the game's clock until `enough` says so, it is done,
// or an hour of game time has passed.
template <class Enough>
void playUntil(Game& g, game::Bot& bot, Enough enough) {
  rt::Runtime& r = g.session().runtime();
  const rt::Time end = r.clock().now() + rt::fromSeconds(3600);
  while (!bot.done() && !enough() && r.clock().now() < end) {
    r.advanceTicks(1);
    bot.step();
  }
}
void playOut(Game& g, game::Bot& bot) {
  playUntil(g, bot, [] { return false; });
}

game::BotPlan plan(std::vector<int> levels, int maxAttempts = 0) {
  game::BotPlan p;
  p.levels = std::move(levels);
  p.maxAttempts = maxAttempts;
  return p;
}

struct SceneCase {
  int level;
  bool fromEasySelect;  // starts on the easy select screen (level 8: out again through home)
  const char* unlockName;
  double unlockBefore, unlockAfter;
  const char* scoreSlot;
  const char* returnScreen;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << "level" << c.level; }

class BotCompletes : public testing::TestWithParam<SceneCase> {};

TEST_P(BotCompletes, ALevelOfTheSceneFromTheScreenItStartsOn) {
  const SceneCase c = GetParam();
  Game g;
  g.run(std::string("set ") + c.unlockName + " " + std::to_string(int(c.unlockBefore)));
  if (c.fromEasySelect) g.toSelect(false);
  game::Bot bot(g.session(), game::BotSkill::good(), plan({c.level}), 1);
  playOut(g, bot);

  EXPECT_EQ(bot.stopped(), "played");
  EXPECT_EQ(bot.completed(), std::vector<int>{c.level});
  std::vector<int> won;
  for (const game::Attempt& a : bot.attempts()) {
    if (a.end != game::Attempt::End::Full) continue;
    won.push_back(a.stage);
    EXPECT_EQ(a.level, c.level);
    EXPECT_GT(a.ms, 15000) << "no meter fills in less than 472 ticks";
    EXPECT_LT(a.ms, a.limitMs) << "stage " << a.stage << " won within its countdown";
  }
  EXPECT_EQ(won, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(g.get("main:label"), c.returnScreen);
  EXPECT_EQ(g.number(c.unlockName), c.unlockAfter);
  EXPECT_GT(g.number(c.scoreSlot), 4 * 472) << "every tick of kissing scores";
}

// One level of each scene, the fastest of their modes: scenes 1-3 from the
// title, scene 4's difficult level from the easy select screen, which the
// bot can only leave through a level's home button.
INSTANTIATE_TEST_SUITE_P(
    FourScenes, BotCompletes,
    testing::Values(
        SceneCase{1, false, "main.selectCnt", 1, 2, "main.levelScore", "\"select_page\""},
        SceneCase{2, false, "main.selectCnt", 2, 3, "main.levelScore2", "\"select_page\""},
        SceneCase{3, false, "main.selectCnt", 3, 4, "main.levelScore4", "\"select_page\""},
        SceneCase{8, true, "main.selectCnt1", 8, 8, "main.levelScore7", "\"gameEnds\""}));

// Level 2, stage 1: only peekers, each announced 28 ticks ahead.
struct SkillCase {
  const char* skill;
  bool losesLives;
};

void PrintTo(const SkillCase& c, std::ostream* os) { *os << c.skill; }

class BotSkillShows : public testing::TestWithParam<SkillCase> {};

TEST_P(BotSkillShows, InTheLivesOfTheFirstAttempt) {
  const SkillCase c = GetParam();
  Game g(freshDir("bot-skill"), 4);
  g.run("set main.selectCnt 2");
  game::BotSkill skill;
  std::string why;
  ASSERT_TRUE(game::parseSkill(c.skill, skill, why)) << why;
  game::Bot bot(g.session(), skill, plan({2}, 1), 1);
  playUntil(g, bot, [&] { return !bot.attempts().empty(); });
  ASSERT_FALSE(bot.attempts().empty());
  const game::Attempt& first = bot.attempts().front();
  EXPECT_EQ(first.stage, 1);
  EXPECT_GE(first.taps, 1) << "it taps the peekers away";
  if (c.losesLives) {
    EXPECT_GE(first.livesLost, 1);
  } else {
    EXPECT_EQ(first.livesLost, 0);
    EXPECT_EQ(first.end, game::Attempt::End::Full);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BotSkillShows,
                         testing::Values(SkillCase{"200/0",
                                                   false},          // answers every warning in time
                                         SkillCase{"200/1", true},  // overlooks every warning
                                         SkillCase{"1500/0", true}));  // sees each one, too late

// A catch flag set with nothing on screen: the watchers do nothing, so no
// cue shows. The bot, which sees only the screen, kisses into every catch;
// with the flag clear it fills the meter untouched.
TEST(BotSees, OnlyTheScreenNeverTheCatchFlags) {
  for (const bool flagged : {true, false}) {
    SCOPED_TRACE(flagged ? "flag set" : "flag clear");
    Game g;
    g.toPlay(2);  // watchers that do nothing
    g.run(std::string("set level.caughtVar2 ") + (flagged ? "true" : "false"));
    game::Bot bot(g.session(), game::BotSkill::good(), plan({2}, 1), 1);
    playUntil(g, bot, [&] { return !bot.attempts().empty(); });
    ASSERT_FALSE(bot.attempts().empty());
    const game::Attempt& a = bot.attempts().front();
    EXPECT_EQ(a.end, flagged ? game::Attempt::End::Caught : game::Attempt::End::Full);
    EXPECT_EQ(a.livesLost, flagged ? 3 : 0);
    EXPECT_EQ(a.taps, 0) << "nothing to tap";
  }
}

// The console's autoplay: the same seeds give the same play, line for line.
TEST(BotConsole, SameSeedsSameLine) {
  std::vector<std::string> lines;
  for (int run = 0; run < 2; ++run) {
    Game g(freshDir("bot-console"), 9);
    g.run("set main.selectCnt 4");
    const std::vector<std::string> out = g.run("autoplay 4 average 5");
    ASSERT_EQ(out.size(), 1u) << Game::join(out);
    EXPECT_FALSE(g.failed());
    lines.push_back(out[0]);
  }
  EXPECT_EQ(lines[0].rfind("{\"autoplay\":{\"completed\":[4],\"stopped\":\"played\",", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find("{\"level\":4,\"stage\":4,\"end\":\"full\""), std::string::npos);
  EXPECT_EQ(lines[0], lines[1]);
}

TEST(BotConsole, BadWordsAreRefusedAndNothingPlays) {
  for (const char* line : {"autoplay", "autoplay 9", "autoplay 0-2", "autoplay 3-1", "autoplay 1,",
                           "autoplay x", "autoplay 1 superb", "autoplay 1 300/2", "autoplay 1 -5/0",
                           "autoplay 1 good 1.5", "autoplay 1 good -1", "autoplay 1 good 1 more"}) {
    SCOPED_TRACE(line);
    Game g;
    const std::vector<std::string> out = g.run(line);
    ASSERT_EQ(out.size(), 1u) << Game::join(out);
    EXPECT_EQ(out[0].rfind("{\"error\":", 0), 0u) << out[0];
    EXPECT_TRUE(g.failed());
    EXPECT_EQ(g.get("clock:ms"), "0") << "no time passed";
  }
}

TEST(BotOptions, TheWindowsBotTakesSkillLevelsAndSpeed) {
  game::Options o;
  std::string why;
  ASSERT_TRUE(game::parseOptions({"--autoplay", "--autoplay-skill", "300/0.1", "--autoplay-levels",
                                  "2-3,8", "--autoplay-speed", "4"},
                                 o, why))
      << why;
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.autoplaySkill.reactionMs, 300);
  EXPECT_EQ(o.autoplaySkill.missChance, 0.1);
  EXPECT_EQ(o.autoplayPlan.levels, (std::vector<int>{2, 3, 8}));
  EXPECT_FALSE(o.autoplayPlan.climb);
  EXPECT_EQ(o.autoplaySpeed, 4);

  game::Options d;
  ASSERT_TRUE(game::parseOptions({"--autoplay"}, d, why)) << why;
  EXPECT_TRUE(d.autoplayPlan.climb) << "by default it climbs";
  EXPECT_EQ(d.autoplaySpeed, 1) << "by default at real speed";
  EXPECT_EQ(d.autoplaySkill.reactionMs, game::BotSkill::good().reactionMs);
}

}  // namespace
