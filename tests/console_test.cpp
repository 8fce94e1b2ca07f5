// What the console refuses: lines it cannot do print one {"error":...} line and
// change nothing; whatever bytes come in, what it prints is UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_fixture.h"

using testing_game::Game;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class Refused : public testing::TestWithParam<const char*> {};

// Each line ({dir} is the data directory, {name} its name, {elsewhere} another
// directory) prints exactly one error line,
// leaves the clock where it was and the progress files as they were, and the
// run fails.
TEST_P(Refused, OneErrorLineAndNothingChanges) {
  Game g;
  g.run("wait 100");
  const fs::path record = g.dir() / "levels.db";
  fs::create_symlink(record, g.dir() / "alias.png");
  const fs::path elsewhere = testing_game::freshDir("elsewhere");
  fs::create_hard_link(record, elsewhere / "hard.png");
  const std::string before = g.run("get clock:ms clock:ticks")[0];
  const std::string saved = slurp(record);

  std::string line = GetParam();
  auto fill = [&](const std::string& key, const fs::path& value) {
    for (std::size_t at; (at = line.find(key)) != std::string::npos;)
      line.replace(at, key.size(), value.string());
  };
  fill("{dir}", g.dir());
  fill("{name}", g.dir().filename());
  fill("{elsewhere}", elsewhere);
  const auto out = g.run(line);
  ASSERT_EQ(out.size(), 1u) << Game::join(out);
  EXPECT_EQ(out[0].rfind("{\"error\":", 0), 0u) << out[0];
  EXPECT_TRUE(g.failed());
  EXPECT_EQ(g.run("get clock:ms clock:ticks")[0], before);
  EXPECT_EQ(slurp(record), saved);
  EXPECT_FALSE(fs::exists(g.dir() / "levels.db-journal"));
  fs::remove_all(elsewhere);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    testing::Values(
        // durations and counts: not finite, negative, fractional or beyond a day
        "wait -1", "wait nan", "wait inf", "wait 1e400", "wait 86400001", "wait 1e9", "wait 1e18",
        "ticks -1", "ticks 2.5", "ticks inf", "ticks 2592001", "ticks 1e16", "ticks 1e19",
        // values beyond what the game's sums on them can hold
        "set main.tcount 2147483647", "set main.levelScore 1e300", "set main.lev -134217728",
        // a screenshot onto the progress record or its side files, however named
        "screenshot {dir}/levels.db", "screenshot {dir}/levels.db-journal",
        "screenshot {dir}/levels.db.tmp", "screenshot {dir}/../{name}/levels.db",
        "screenshot {dir}/alias.png", "screenshot {elsewhere}/hard.png"));

// The refusal is no wider than the progress files: a picture beside them, with
// a name close to theirs, is written.
TEST(Console, AScreenshotBesideTheProgressIsWritten) {
  Game g;
  g.toTitle();
  const fs::path shot = g.dir() / "levels.png";
  EXPECT_TRUE(g.run("screenshot " + shot.string()).empty());
  EXPECT_FALSE(g.failed()) << g.diagnostics();
  EXPECT_EQ(slurp(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// A line is at most 64 KiB: one byte more is refused with one error line, and
// the script goes on after it; a line that never ends is refused all the same.
TEST(Console, ALineLongerThanTheLimitIsRefusedWithOneErrorLine) {
  const std::size_t limit = game::Console::kMaxLineBytes;
  const std::string tooLong =
      "{\"error\":\"line too long: a script line has at most 65536 bytes\"}\n";
  const std::string clock = "{\"clock:ms\":0}\n";
  struct Case {
    std::string script, printed;
  } cases[] = {
      {"#" + std::string(limit - 1, 'x') + "\nget clock:ms\n", clock},  // at the limit
      {"#" + std::string(limit, 'x') + "\nget clock:ms\n", tooLong + clock},
      {"get clock:ms " + std::string(limit, 'x') + "\nget clock:ms", tooLong + clock},
      {std::string(20 * limit, '\0') + "\nget clock:ms\n", tooLong + clock},
      {"get clock:ms\n" + std::string(3 * limit, 'y'), clock + tooLong},  // no newline ever
  };
  for (const Case& c : cases) {
    const fs::path dir = testing_game::freshDir("long");
    std::ostringstream out, diag;
    game::SessionOptions o;
    o.dataDir = dir;
    game::Console console(o, out, diag);
    std::istringstream in(c.script);
    EXPECT_EQ(console.run(in), c.printed == clock ? 0 : 1);
    EXPECT_EQ(out.str(), c.printed) << c.script.size();
    // One line handed over whole (the page's way) is held to the same limit.
    out.str("");
    console.line(std::string(limit + 1, 'z'));
    EXPECT_EQ(out.str(), tooLong);
    fs::remove_all(dir);
  }
}

// `items`: one JSON line listing what a script can name on the screen at hand.
struct Listed {
  std::string name, cls, frame, x, y;
  bool presses;
};

// The items of the current screen, read back from the one line `items` prints.
std::vector<Listed> items(Game& g) {
  const auto out = g.run("items");
  EXPECT_EQ(out.size(), 1u) << Game::join(out);
  std::vector<Listed> list;
  if (out.empty()) return list;
  const std::string& l = out[0];
  EXPECT_EQ(l.front(), '[');
  EXPECT_EQ(l.back(), ']');
  auto field = [](const std::string& entry, const std::string& key) {
    const std::size_t at = entry.find("\"" + key + "\":");
    if (at == std::string::npos) return std::string("<missing>");
    const std::size_t from = at + key.size() + 3;
    return entry.substr(from, entry.find_first_of(",}", from) - from);
  };
  for (std::size_t at = l.find('{'); at != std::string::npos; at = l.find('{', at + 1)) {
    const std::string entry = l.substr(at, l.find('}', at) - at + 1);
    std::string name = field(entry, "name");
    list.push_back({name.substr(1, name.size() - 2), field(entry, "class"), field(entry, "frame"),
                    field(entry, "x"), field(entry, "y"), field(entry, "presses") == "true"});
  }
  return list;
}

const Listed* find(const std::vector<Listed>& list, const std::string& name) {
  for (const Listed& i : list)
    if (i.name == name) return &i;
  return nullptr;
}

// On every screen, every item listed is one that `get` reads under that very
// name, with the class, frame, x and y listed.
TEST(Items, EveryNameListedReadsBackWhatWasListed) {
  Game g;
  const char* steps[] = {"", "wait 4400", "click play_btn", "click easy", "click leve2",
                         "wait 5700\nwait 2100", "click pause_mc", "click pauseBg_mc.pause_btngea\n"
                         "set level.loaderFrame 89.9\npress char_mc\nwait 40\nrelease\nwait 1300"};
  g.run("set main.selectCnt 4");
  for (const char* step : steps) {
    g.run(step);
    SCOPED_TRACE(step);
    const auto list = items(g);
    ASSERT_GT(list.size(), 2u);
    for (const Listed& i : list) {
      const std::string n = i.name;
      EXPECT_EQ(g.get(n + ":x"), i.x) << n;
      EXPECT_EQ(g.get(n + ":y"), i.y) << n;
      if (i.frame == "null") continue;  // not a clip: no frame or class to read
      EXPECT_EQ(g.get(n + ":frame"), i.frame) << n;
      EXPECT_EQ(g.get(n + ":class"), i.cls) << n;
    }
  }
  EXPECT_FALSE(g.failed());
}

TEST(Items, TheScreenAtHandShownItemsAndWhatTakesPresses) {
  Game g;
  g.run("set main.selectCnt 2");
  g.toSelect(false);
  auto list = items(g);
  // The open levels take presses; the shell's other screens are not listed.
  ASSERT_TRUE(find(list, "main.leve2"));
  EXPECT_TRUE(find(list, "main.leve2")->presses);
  EXPECT_FALSE(find(list, "main.leve3")->presses);
  EXPECT_FALSE(find(list, "main.play_btn"));
  EXPECT_FALSE(find(list, "level.char_mc"));
  EXPECT_TRUE(find(list, "ads.banner"));

  g.run("click leve2\nwait 5700");
  list = items(g);
  ASSERT_TRUE(find(list, "level.char_mc"));
  EXPECT_TRUE(find(list, "level.char_mc")->presses);
  EXPECT_EQ(find(list, "level.char_mc")->frame, "1");
  EXPECT_FALSE(find(list, "level.pauseBg_mc"));  // hidden until a pause
  ASSERT_TRUE(find(list, "level.man1"));
  EXPECT_FALSE(find(list, "level.man1.hit"));  // an idle peeker has no `hit`
  // The first announcement comes 4 s after the watchers' start, its peeker a
  // second later: then its `hit` is there and takes presses.
  g.run("rand 0\nwait 5100");
  const std::string shown = "level.man" + g.get("level.valustor") + ".hit";
  list = items(g);
  ASSERT_TRUE(find(list, shown)) << shown;
  EXPECT_TRUE(find(list, shown)->presses);
  g.run("click pause_mc");
  EXPECT_TRUE(find(items(g), "level.pauseBg_mc.pause_btngea"));
}

TEST(Console, OutputIsValidUtf8WhateverTheInputBytes) {
  Game g;
  const std::string bad = "\xEF\xBF\xBD";
  const auto out = g.run("get x\xFF" "y main.\xC3\nfrob\xE2\x82\n");
  ASSERT_EQ(out.size(), 4u) << Game::join(out);
  EXPECT_EQ(out[0], "{\"x" + bad + "y\":null,\"main." + bad + "\":null}");
  EXPECT_EQ(out[1], "{\"error\":\"unknown name: x" + bad + "y\"}");
  EXPECT_EQ(out[3], "{\"error\":\"unknown command: frob" + bad + "\"}");
}

}  // namespace
