// The random permutation rule and its odds, and every level's tuning tables
// and shell slots as the console reads them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "game_fixture.h"
#include "app/shell.h"
#include "level/random_number.h"
#include "runtime/random.h"

using level::randomNumber;
using testing_game::Game;

namespace {

// ---------------------------------------------------------------- permutations

TEST(GenerateRandom, SmallAndEmptyRanges) {
  // Both ends belong to the range, so equal ends give one entry whatever is drawn, negative
  // numbers included. An upper end below the lower one leaves nothing to permute, and the result
  // is an empty vector, not an error.
  rt::Random r(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(randomNumber::generateRandom(1, 1, r), std::vector<int>{1});
  EXPECT_TRUE(randomNumber::generateRandom(3, 2, r).empty());
  EXPECT_TRUE(randomNumber::generateRandom(10, -10, r).empty());
  EXPECT_EQ(randomNumber::generateRandom(-2, -2, r), std::vector<int>{-2});
}

// Queued values replace the generator's own draws, in the order queued. Taking an entry uses up
// one value, even when a single entry is left, so four entries need four values. A zero left over
// from the first call would be the first draw of the second and make its result start with 1.
TEST(GenerateRandom, EndsOfTheUnitIntervalPickTheEndsOfThePool) {
  rt::Random r(7);
  // r = 0 always takes the first entry; r just below 1 the last.
  for (double v : {0.0, 0.0, 0.0, 0.0}) r.queue(v);
  EXPECT_EQ(randomNumber::generateRandom(1, 4, r), (std::vector<int>{1, 2, 3, 4}));
  // The position is r times the pool size less one, rounded. The largest double below 1 therefore
  // gives position 3 in a pool of four, then 2, 1 and 0 as the pool shrinks.
  const double nearOne = std::nextafter(1.0, 0.0);
  for (int i = 0; i < 4; ++i) r.queue(nearOne);
  EXPECT_EQ(randomNumber::generateRandom(1, 4, r), (std::vector<int>{4, 3, 2, 1}));
  // Halves round up: 0.5 of a pool of three is position 1; just below is 0.
  r.queue(0.25);  // 0.25 * 2 = 0.5 -> position 1
  // Taking 2 leaves {1, 3}, where 0.2499999 * 1 rounds to position 0 and takes 1. The last draw
  // can only take 3.
  r.queue(0.2499999);
  r.queue(0.0);
  EXPECT_EQ(randomNumber::generateRandom(1, 3, r), (std::vector<int>{2, 1, 3}));
}

// Frequencies over many draws with a fixed seed, checked against the exact
// odds of the rule within five standard errors.
std::map<std::vector<int>, int> orders(int lo, int hi, int n, std::uint64_t seed) {
  // One generator serves all n draws, so the counts depend on the seed and on how many values a
  // permutation consumes. Only orders that occurred get a key in the map.
  rt::Random r(seed);
  std::map<std::vector<int>, int> count;
  for (int i = 0; i < n; ++i) ++count[randomNumber::generateRandom(lo, hi, r)];
  return count;
}

// The tolerance follows from the sample size: for n = 40000 and p = 0.5 the standard error is
// 0.0025, so the share may miss 0.5 by 0.0125. Fewer draws widen it and let wrong odds pass more
// easily.
void expectShare(int hits, int n, double p, const std::string& what) {
  const double se = std::sqrt(p * (1 - p) / n);
  EXPECT_NEAR(double(hits) / n, p, 5 * se) << what;
}

std::string show(const std::vector<int>& v) {
  std::ostringstream o;
  for (int x : v) o << x << ' ';
  return o.str();
}

TEST(GenerateRandom, TwoEntriesAreEvenOdds) {
  const int n = 40000;
  auto c = orders(1, 2, n, 11);
  // The size has to be checked before the lookups below, because operator[] adds an order that
  // never occurred with a count of zero.
  EXPECT_EQ(c.size(), 2u);
  expectShare(c[{1, 2}], n, 0.5, "1 2");
  expectShare(c[{2, 1}], n, 0.5, "2 1");
}

// With three entries the position is r * 2 rounded: 0 for r below 0.25, 1 from there to 0.75, and
// 2 above. So 2 comes first half the time, 1 and 3 a quarter each, and the remaining two split
// evenly. That gives 1/4 * 1/2 = 1/8 for 1 2 3 and 1/2 * 1/2 = 1/4 for 2 1 3.
TEST(GenerateRandom, ThreeEntriesFavourTheMiddle) {
  const int n = 80000;
  auto c = orders(1, 3, n, 12);
  const std::map<std::vector<int>, double> want = {{{1, 2, 3}, 1.0 / 8}, {{1, 3, 2}, 1.0 / 8},
                                                   {{3, 1, 2}, 1.0 / 8}, {{3, 2, 1}, 1.0 / 8},
                                                   {{2, 1, 3}, 1.0 / 4}, {{2, 3, 1}, 1.0 / 4}};
  EXPECT_EQ(c.size(), want.size());
  for (const auto& [order, p] : want) expectShare(c[order], n, p, show(order));
  // Second element: 3/8, 1/4, 3/8 (the odds of the scene-2 turn points).
  std::map<int, int> second;
  // An order's whole count goes to its middle entry. Second 1 gathers 2 1 3 and 3 1 2, hence 1/4 +
  // 1/8 = 3/8.
  for (const auto& [order, k] : c) second[order[1]] += k;
  expectShare(second[1], n, 3.0 / 8, "second 1");
  expectShare(second[2], n, 1.0 / 4, "second 2");
  expectShare(second[3], n, 3.0 / 8, "second 3");
}

TEST(GenerateRandom, FourEntriesFirstAndSecondElementOdds) {
  const int n = 96000;
  auto c = orders(1, 4, n, 13);
  std::map<int, int> first, second;
  for (const auto& [order, k] : c) {
    // This must be an ASSERT: the lines below index the order, and a shorter one would be read
    // past its end.
    ASSERT_EQ(order.size(), 4u);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3, 4})) << "a permutation";
    first[order[0]] += k;
    second[order[1]] += k;
  }
  // r * 3 rounded gives the two inner positions a third of the interval each and the two ends a
  // sixth each.
  const double f[] = {1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 6};
  // Value 1 comes second when another value was first (5/6) and it is then drawn from the end of a
  // pool of three (1/4): 5/24. Value 2 is at the end of the pool after 1, but in the middle after
  // 3 or 4: 1/6 * 1/4 + 1/3 * 1/2 + 1/6 * 1/2 = 7/24.
  const double s[] = {5.0 / 24, 7.0 / 24, 7.0 / 24, 5.0 / 24};  // the turn-point odds
  for (int v = 1; v <= 4; ++v) {
    expectShare(first[v], n, f[v - 1], "first " + std::to_string(v));
    expectShare(second[v], n, s[v - 1], "second " + std::to_string(v));
  }
}

TEST(Randomize, DropsTheLeadingPlaceholderAndReordersTheRest) {
  rt::Random r(5);
  using L = std::vector<std::optional<int>>;
  // An empty list and a list holding only the placeholder both come out empty.
  EXPECT_TRUE(randomNumber::randomize(L{}, r).empty());
  EXPECT_TRUE(randomNumber::randomize(L{std::nullopt}, r).empty());
  std::map<L, int> seen;
  for (int i = 0; i < 2000; ++i) {
    L out = randomNumber::randomize(L{std::nullopt, 10, 20, 30}, r);
    ASSERT_EQ(out.size(), 3u);
    L sorted = out;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (L{10, 20, 30}));
    ++seen[out];
  }
  // The rarest order has odds of 1/8, about 250 of the 2000 draws, so a missing one points to the
  // rule and not to chance.
  EXPECT_EQ(seen.size(), 6u);  // every order occurs
  // Without a placeholder every entry takes part; the draw is the same rule.
  r.queue(0.0);
  // Three zeros take the first entry three times and so keep the order. That 7 is still there
  // shows that a leading entry is dropped only when it is empty.
  r.queue(0.0);
  r.queue(0.0);
  EXPECT_EQ(randomNumber::randomize(L{7, 8, 9}, r), (L{7, 8, 9}));
}

// ---------------------------------------------------------------- level tables

struct LevelCase {
  // One row of expectations per level. The four-element arrays are indexed by stage less one,
  // while the game's own tables hold a null at index 0 so that the stage number is the index.
  int level;
  int scene, slot;
  const char* unlock;
  const char* after;
  double levelTime[4];
  double loadInc[4];
  int manCnt[4];  // 0: no peekers
  double wait[4][2];  // left, right ms
  // Zero in scene 1, where the test does not compare these two.
  double firstPeekerMs, unitMs;
};

// Googletest finds this by argument-dependent lookup and prints it for the parameter instead of
// its raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level" << c.level; }

// Shortest round-trip form, as the console prints numbers.
std::string num(double v) {
  char buf[32];
  // Without a format argument to_chars picks the shorter of fixed and exponent form, and fixed on
  // a tie: 10000 stays 10000, but 100000 would become 1e+05. It writes no terminating zero, so the
  // string is built up to the returned pointer.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The result is compared as text, so key order and spacing count. Stage 1 of level 1 reads
// {"manCnt":null,"maxTime":7,"charCnt":6,"loadInc":0.19,"levelTime":80}. The 7 and the 6 are
// expected of all levels and are therefore not in the case table.
std::string expectedLevelArray(const LevelCase& c) {
  std::string s = "[null";
  for (int i = 0; i < 4; ++i)
    s += std::string(",{\"manCnt\":") + (c.manCnt[i] ? std::to_string(c.manCnt[i]) : "null") +
         ",\"maxTime\":7,\"charCnt\":6,\"loadInc\":" + num(c.loadInc[i]) +
         ",\"levelTime\":" + num(c.levelTime[i]) + "}";
  return s + "]";
}

std::string expectedWaits(const LevelCase& c) {
  std::string s = "[null";
  for (int i = 0; i < 4; ++i)
    s += ",{\"LTimedelay\":" + num(c.wait[i][0]) + ",\"RTimedelay\":" + num(c.wait[i][1]) + "}";
  return s + "]";
}

// Indexed by scene number, with an empty string filling index 0. Two levels that share a scene,
// such as 2 and 6, are held to the same text. Scene 2 has three points where the others have four.
const char* kTurnRight[] = {"", "[null,1120,800,400,240]", "[null,1040,440,400]",
                            "[null,640,600,560,520]", "[null,332,332,332,332]"};
const char* kTurnLeft[] = {"", "[null,50,410,810,1046]", "[null,50,170,730]",
                           "[null,610,650,690,730]", "[null,194,194,194,194]"};
// Also indexed by scene. The left lane swaps the two limits of the right one. Scene 2 alone has a
// fastStep that differs from its step.
const char* kLanes[] = {
    "",
    R"({"right":{"farLimit":-350,"reEntry":1520},"left":{"farLimit":1520,"reEntry":-350},"step":4,"fastStep":4})",
    R"({"right":{"farLimit":-350,"reEntry":1600},"left":{"farLimit":1600,"reEntry":-350},"step":4,"fastStep":10})",
    R"({"right":{"farLimit":-430,"reEntry":1600},"left":{"farLimit":1600,"reEntry":-430},"step":4,"fastStep":4})",
    R"({"right":{"farLimit":-350,"reEntry":1600},"left":{"farLimit":1600,"reEntry":-350},"step":4,"fastStep":4})"};

class LevelTables : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelTables, TheLevelCreatedByNameCarriesItsTablesAndSlots) {
  const LevelCase& c = GetParam();
  Game g;
  g.toLevel(c.level, /*watchers=*/true);
  // The later queries read the running level, so the test stops here if the game page was not
  // reached.
  ASSERT_EQ(g.get("main:label"), "\"gamepage\"");
  EXPECT_EQ(g.get("main.bgClip"), "\"level" + std::to_string(c.level) + "\"");
  EXPECT_EQ(g.get("level:class"), "\"level" + std::to_string(c.level) + "\"");
  EXPECT_EQ(g.get("level:label"), "\"play\"");
  EXPECT_EQ(g.get("level.scene"), std::to_string(c.scene));
  EXPECT_EQ(g.get("level.slot"), std::to_string(c.slot));
  EXPECT_EQ(g.get("level.unlock"), std::string("\"") + c.unlock + "\"");
  EXPECT_EQ(g.get("level.afterScreen"), std::string("\"") + c.after + "\"");
  EXPECT_EQ(g.get("level.levelArray"), expectedLevelArray(c));
  EXPECT_EQ(g.get("level.gameDetails"), expectedWaits(c));
  EXPECT_EQ(g.get("level.charturnArray"), kTurnRight[c.scene]);
  EXPECT_EQ(g.get("level.charturnArray1"), kTurnLeft[c.scene]);
  EXPECT_EQ(g.get("level.lanes"), kLanes[c.scene]);
  if (c.scene == 1) {
    EXPECT_EQ(g.get("level.rightCharArray1"), "[1,2,1]");
    EXPECT_EQ(g.get("level.rightCharArray2"), "[1,2,3]");
    EXPECT_EQ(g.get("level.rightCharArray3"), "[1,3,2,1]");
    EXPECT_EQ(g.get("level.leftCharArray1"), "[2,1,2]");
    EXPECT_EQ(g.get("level.leftCharArray2"), "[3,1,2]");
    EXPECT_EQ(g.get("level.leftCharArray3"), "[3,1,2,1]");
  } else {
    EXPECT_EQ(g.get("level.firstPeekerMs"), num(c.firstPeekerMs));
    EXPECT_EQ(g.get("level.peekerUnitMs"), num(c.unitMs));
  }
  // The stage state starts at its initial values; the first stage start has
  // drawn the side coin and the peeker order in scenes 2-4 (the coin of
  // scene 1 comes with its watchers).
  EXPECT_EQ(g.run("get level.levels level.level_inc level.loaderFrame level.lifeCnt "
                  "level.endVar level.pauseVar")[0],
            R"({"level.levels":1,"level.level_inc":1,"level.loaderFrame":0,"level.lifeCnt":0,)"
            R"("level.endVar":false,"level.pauseVar":false})");
  // The draws are not fixed here, so either order is accepted for scenes 2 to 4.
  const std::string coin = g.get("level.ranarr"), order = g.get("level.genArray");
  if (c.scene == 1) {
    EXPECT_EQ(coin, "[null,1,2]");
    EXPECT_EQ(order, "[]");
  } else {
    EXPECT_TRUE(coin == "[1,2]" || coin == "[2,1]") << coin;
    EXPECT_TRUE(order == "[1,2]" || order == "[2,1]") << order;
  }
  // The placed clips of the scene exist under their instance names.
  std::vector<std::string> placed = {"char_mc", "boy", "girl", "Loader_Mc", "life1", "life2",
                                     "life3", "timer_txt", "tbox", "time_txt", "pause_mc",
                                     "pauseBg_mc", "pauseBg_mc.pause_btngea", "home_mc",
                                     "home_p.yes_btn", "home_p.no_btn", "mute_mc",
                                     "level_pan.next_btn", "levelfail.try_btn", "timeUp_mc",
                                     "action_mc", "Lchar_mc1", "Rchar_mc1", "Lchar_mc1.hit",
                                     "Rchar_mc1.hit"};
  if (c.scene == 1) {
    for (const char* n : {"Lchar_mc2", "Lchar_mc3", "Rchar_mc2", "Rchar_mc3"}) placed.push_back(n);
  } else {
    for (const char* n : {"man1", "man2", "man3", "indicator_mcc"}) placed.push_back(n);
  }
  // A clip that exists answers with true or false; any other text is shown with the name that
  // failed.
  for (const auto& n : placed) {
    std::string v = g.get("level." + n + ":visible");
    EXPECT_TRUE(v == "true" || v == "false") << n << " -> " << v;
  }
  if (c.scene == 1) {
    // rfind with position 0 tests only the start of the string. An answer opening with "<" is how
    // a missing clip shows.
    EXPECT_EQ(g.get("level.man1:visible").rfind("<", 0), 0u) << "scene 1 has no peekers";
  }
  if (c.scene == 2) {
    // The scene-2 passers-by carry their balloon in the sent-away frame.
    auto* level = g.session().shell().flow.runningLevel.get();
    for (const char* side : {"Lchar_mc1", "Rchar_mc1"}) {
      auto* walker = level->childAs<rt::Clip>(side);
      ASSERT_NE(walker, nullptr) << side;
      EXPECT_EQ(walker->find("baloon_mc"), nullptr) << side << " walking";
      // The balloon belongs to frame 4 only, so it has to be looked up after the jump; the same
      // lookup before it gives null.
      walker->gotoAndStop(4);
      auto* balloon = walker->childAs<rt::Clip>("baloon_mc");
      ASSERT_NE(balloon, nullptr) << side << " sent away";
      EXPECT_EQ(balloon->totalFrames(), 40);
    }
  }
}

// Levels 5 to 8 repeat scenes 1 to 4 with shorter times. Their waits are a third of the earlier
// ones in scene 1 (3000 to 1000) and half in the others (24000 to 12000). Slots pair the levels by
// scene: levels 1 and 5 use 0 and 1, levels 4 and 8 use 6 and 7. Only level 8 leads to gameEnds.
INSTANTIATE_TEST_SUITE_P(
    EveryLevel, LevelTables,
    testing::Values(
        LevelCase{1, 1, 0, "inFun", "select_page", {80, 100, 110, 130},
                  {0.19, 0.19, 0.18, 0.18}, {0, 0, 0, 0},
                  {{3000, 12000}, {3000, 12000}, {3000, 12000}, {21000, 15000}}, 0, 0},
        LevelCase{2, 2, 2, "inFun", "select_page", {90, 110, 130, 140},
                  {0.19, 0.18, 0.17, 0.17}, {2, 2, 3, 3},
                  {{2000, 24000}, {2000, 18000}, {2000, 8000}, {14000, 10000}}, 4000, 2000},
        LevelCase{3, 3, 4, "inFun", "select_page", {80, 90, 100, 130},
                  {0.18, 0.18, 0.17, 0.17}, {2, 2, 3, 3},
                  {{2000, 24000}, {2000, 18000}, {2000, 8000}, {14000, 10000}}, 4000, 2000},
        LevelCase{4, 4, 6, "inFun", "select_page", {80, 90, 100, 120},
                  {0.19, 0.18, 0.17, 0.17}, {2, 2, 3, 3},
                  {{2000, 24000}, {2000, 18000}, {2000, 8000}, {14000, 10000}}, 4000, 2000},
        LevelCase{5, 1, 1, "inFun1", "select_page1", {60, 80, 90, 110},
                  {0.16, 0.16, 0.15, 0.14}, {0, 0, 0, 0},
                  {{1000, 4000}, {1000, 4000}, {1000, 4000}, {7000, 5000}}, 0, 0},
        LevelCase{6, 2, 3, "inFun1", "select_page1", {60, 80, 90, 110},
                  {0.16, 0.15, 0.14, 0.14}, {2, 2, 3, 3},
                  {{1000, 12000}, {1000, 9000}, {1000, 4000}, {7000, 5000}}, 2000, 1000},
        LevelCase{7, 3, 5, "inFun1", "select_page1", {60, 80, 90, 110},
                  {0.16, 0.15, 0.14, 0.14}, {2, 2, 3, 3},
                  {{1000, 12000}, {1000, 9000}, {1000, 4000}, {7000, 5000}}, 2000, 1000},
        LevelCase{8, 4, 7, "inFun1", "gameEnds", {60, 80, 90, 110},
                  {0.16, 0.15, 0.14, 0.14}, {2, 2, 3, 3},
                  {{1000, 12000}, {1000, 9000}, {1000, 4000}, {7000, 5000}}, 2000, 1000}));

}  // namespace
