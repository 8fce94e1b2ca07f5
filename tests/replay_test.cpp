// Records, replays and soaks: a recorded session replays to its digest, an
// edited one says where it first differs, the digest counts what changes
// play and nothing else, the monkey keeps the invariants over fixed seeds,
// and each invariant stops a run that breaks it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "main/console_names.h"
#include "main/recorder.h"

using testing_game::Game;

namespace {

// A session that goes through most kinds of event: the title, a level, a
// kiss, a catch pinned by random values, the lifecycle, a resize, an
// interstitial, the pointer moving, values set by a script, a relaunch.
const char* const kSession = R"(wait 4400
over play_btn
click play_btn
click easy
rand 0.9 0 0.5
click leve1
wait 5700
press char_mc
ticks 40
release
deactivate
wait 2500
activate
ad-ready
set level.timerCnt 50
press char_mc
wait 3000
release
out play_btn
resize 1000 700
loading 50
relaunch
wait 3000
click play_btn
)";

// Runs `script` in a fresh game with a recorder attached; returns the record.
std::string record(const std::string& script, std::uint64_t seed = 7) {
  Game g(testing_game::freshDir("rec"), seed);
  std::ostringstream text;
  game::Recorder rec(text);
  rec.begin(g.session(), "a test");
  g.console().setRecorder(&rec);
  g.run(script);
  g.console().setRecorder(nullptr);
  rec.end();
  return text.str();
}

// The record's lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& l : v) out += l + "\n";
  return out;
}

// The digest a record ends on.
std::string recordedDigest(const std::string& text) {
  const auto v = lines(text);
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (it->rfind("expect-digest ", 0) == 0) return it->substr(it->rfind(' ') + 1);
  return {};
}

TEST(Replay, ARecordedSessionReplaysToItsDigest) {
  const std::string text = record(kSession);
  for (const char* verb : {"seed 7", "pressat ", "releaseat ", "moveat ", "deactivate", "activate",
                           "ad-ready", "set level.timerCnt 50", "rand 0.9 0 0.5", "resize 1000 700",
                           "loading 50", "relaunch", "wait 1333.333333333333", "digest"})
    EXPECT_NE(text.find(verb), std::string::npos) << verb << " is not in the record:\n" << text;
  EXPECT_EQ(text.find("click "), std::string::npos) << "items are recorded as positions";

  // On another data directory, under another seed: the record brings its own.
  Game g(testing_game::freshDir("replay"), 12345);
  const auto out = g.run(text);
  EXPECT_FALSE(g.failed()) << Game::join(out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "{\"digest\":\"" + recordedDigest(text) + "\"}");
}

struct Edit {
  const char* what;
  const char* verb;  // the edited event is the first line starting so...
  int nth;           // ... the nth of them (from 0)
  const char* line;  // ... replaced by this line ("" drops it)
};

void PrintTo(const Edit& e, std::ostream* os) { *os << e.what; }

class ChangedEvent : public testing::TestWithParam<Edit> {};

// The replay checks the record's digest after every event and names the
// first event whose state differs: the changed one.
TEST_P(ChangedEvent, TheReplaySaysWhereItFirstDiffers) {
  const Edit& e = GetParam();
  auto v = lines(record(kSession));
  int seen = 0;
  std::size_t at = v.size();
  for (std::size_t i = 0; i < v.size() && at == v.size(); ++i)
    if (v[i].rfind(e.verb, 0) == 0 && seen++ == e.nth) at = i;
  ASSERT_LT(at, v.size()) << "no such event in the record";
  // The event's number is that of the checkpoint after it.
  std::string event;
  for (std::size_t i = at + 1; i < v.size() && event.empty(); ++i)
    if (v[i].rfind("expect-digest ", 0) == 0) event = v[i].substr(14, v[i].find(' ', 14) - 14);
  if (*e.line)
    v[at] = e.line;
  else
    v.erase(v.begin() + std::ptrdiff_t(at));

  Game g;
  const auto out = g.run(joined(v));
  EXPECT_TRUE(g.failed());
  std::vector<std::string> errors;
  for (const auto& l : out)
    if (l.rfind("{\"error\":", 0) == 0) errors.push_back(l);
  ASSERT_EQ(errors.size(), 1u) << Game::join(out) << "the first difference is said, once";
  EXPECT_NE(errors[0].find("differs from the record first at event " + event + " ("),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find("last agreed at"), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ChangedEvent,
    testing::Values(Edit{"a press moved", "pressat ", 3, "pressat 20 20"},
                    Edit{"a release dropped", "releaseat ", 4, ""},
                    Edit{"a random value changed", "rand ", 0, "rand 0.1 0 0.5"},
                    Edit{"a wait made longer", "wait ", 4, "wait 5701"},
                    Edit{"a set value changed", "set ", 0, "set level.timerCnt 49"}));

// What the digest covers: the same events give the same digest on every run;
// what can change play changes it; what only shows does not.
TEST(Digest, CountsWhatChangesPlayAndNothingElse) {
  auto digestAfter = [](const std::string& script, std::uint64_t seed) {
    Game g(testing_game::freshDir("dig"), seed);
    auto out = g.run(script + "\ndigest");
    return out.empty() ? std::string() : out.back();
  };
  const std::string play =
      "set main.selectCnt 4\nwait 4400\nclick play_btn\nclick easy\nclick leve2\nwait 9000";
  const std::string base = digestAfter(play, 3);
  EXPECT_EQ(digestAfter(play, 3), base) << "the same run twice";
  EXPECT_NE(digestAfter(play, 4), base) << "another seed: other draws";
  struct Case {
    const char* extra;
    bool counts;
  };
  for (const Case& c :
       {Case{"get main.lev level.timerCnt", false}, Case{"log", false},
        Case{"set char_mc:alpha 0.5", false}, Case{"digest", false}, Case{"set char_mc:x 10", true},
        Case{"set main.levelScore2 9", true}, Case{"rand 0.5", true}, Case{"wait 1", true},
        Case{"moveat 3 4", true}, Case{"set level.pauseVar true", true}})
    EXPECT_EQ(digestAfter(play + "\n" + c.extra, 3) != base, c.counts) << c.extra;
}

TEST(Replay, CheckpointsAndTheDigestRefuseBadWords) {
  Game g;
  for (const char* bad :
       {"expect-digest x 0123456789abcdef", "expect-digest 1 0123",
        "expect-digest 1 0123456789ABCDEZ", "digest all", "seed -1", "ad-auto-ready -2",
        "pixel-ratio 0", "store-set nos 3", "store-set selectCnt 1e9", "invariants maybe",
        "monkey 1 0", "monkey x 10"}) {
    const auto out = g.run(bad);
    ASSERT_EQ(out.size(), 1u) << bad;
    EXPECT_EQ(out[0].rfind("{\"error\":", 0), 0u) << bad << ": " << out[0];
  }
}

// ---------------------------------------------------------------- the monkey

class MonkeySeed : public testing::TestWithParam<int> {};

// A few thousand events of every kind keep every invariant, and a seed plays
// the same game every time.
TEST_P(MonkeySeed, KeepsEveryInvariantAndPlaysTheSameGameTwice) {
  const std::string line = "monkey " + std::to_string(GetParam()) + " 3000";
  Game first, second;
  const auto a = first.run(line), b = second.run(line);
  ASSERT_EQ(a.size(), 1u) << Game::join(a);
  EXPECT_FALSE(first.failed()) << a[0];
  EXPECT_EQ(a[0].rfind("{\"monkey\":", 0), 0u) << a[0];
  EXPECT_NE(a[0].find("\"events\":3000"), std::string::npos) << a[0];
  EXPECT_NE(a[0].find("\"level"), std::string::npos) << "it plays levels: " << a[0];
  EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, MonkeySeed, testing::Values(1, 2, 3));

// Watchers that break a rule: at their start they arm a second repeating
// timer on the level, which no handle names.
class StrayTimer : public level::Watchers {
 public:
  explicit StrayTimer(level::WatchPort& port) : port_(port) {}
  void start() override {
    port_.clip().runtime().clock().every(
        500, [] {}, rt::Guard(port_.clip().lifeToken()));
  }

 private:
  level::WatchPort& port_;
};

// A broken invariant stops the monkey with its seed and the event's number,
// and the script it writes breaks it again at the same event, on the same
// game (and never on one without the fault).
TEST(Monkey, ABrokenInvariantStopsTheRunAndItsScriptDoesItAgain) {
  const auto dir = testing_game::freshDir("monkey-fault");
  {
    Game open(dir);  // every level open, as saved progress: the run needs no relaunch
    open.keepData();
    open.run("store-set selectCnt 4\nstore-set selectCnt1 8");
  }
  auto faulty = [](Game& g) {
    level::installWatchers(g.session().runtime(),
                           [](level::WatchPort& p) { return std::make_unique<StrayTimer>(p); });
  };
  auto copyOf = [&dir] {
    auto to = testing_game::freshDir("monkey-copy");
    std::filesystem::copy(dir, to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return to;
  };
  std::string error;
  const auto script = dir.parent_path() / (dir.filename().string() + ".script");
  {
    Game g(copyOf());
    faulty(g);
    const auto out = g.run("monkey 5 5000 " + script.string());
    ASSERT_EQ(out.size(), 1u) << Game::join(out);
    error = out[0];
  }
  EXPECT_NE(error.find("invariant broken at event "), std::string::npos) << error;
  EXPECT_NE(error.find("(seed 5)"), std::string::npos) << error;
  EXPECT_NE(error.find("no handle names"), std::string::npos) << error;
  EXPECT_NE(error.find(script.string()), std::string::npos) << error;
  const std::string event =
      error.substr(error.find("event ") + 6, error.find(" (seed") - error.find("event ") - 6);

  std::ifstream f(script);
  std::stringstream text;
  text << f.rdbuf();
  ASSERT_EQ(text.str().rfind("# monkey 5: invariant broken at event " + event, 0), 0u)
      << text.str().substr(0, 200);
  {
    Game again(copyOf());
    faulty(again);
    const auto out = again.run(text.str());
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.back().find("invariant broken at event " + event + " "), std::string::npos)
        << out.back();
  }
  {
    Game sound(copyOf());
    const auto out = sound.run(text.str());
    EXPECT_FALSE(sound.failed()) << Game::join(out);
  }
  std::filesystem::remove(script);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- invariants

struct Fault {
  const char* what;
  const char* before;  // lines run before the invariants are on
  const char* lines;   // lines with the invariants on; the last breaks one
  const char* says;    // what the error says
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

class Invariant : public testing::TestWithParam<Fault> {};

// Each invariant stops a script that breaks it, at that event.
TEST_P(Invariant, StopsTheScriptThatBreaksIt) {
  const Fault& f = GetParam();
  Game g;
  g.run(
      "set main.selectCnt 4\nset main.selectCnt1 8\nwait 4400\nclick play_btn\nclick easy\nclick "
      "leve2\nwait 5700");
  g.run(f.before);
  const auto out = g.script(std::string("invariants on\n") + f.lines + "\nget main.lev");
  int events = 0;
  for (const char* c = f.lines; *c; ++c) events += *c == '\n';
  ASSERT_EQ(out.size(), 1u) << Game::join(out) << "the script stops there";
  EXPECT_NE(out[0].find("invariant broken at event " + std::to_string(events + 1) + " "),
            std::string::npos)
      << out[0];
  EXPECT_NE(out[0].find(f.says), std::string::npos) << out[0];
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Invariant,
    testing::Values(Fault{"lives", "", "wait 100\nset level.lifeCnt 4", "lifeCnt is 4"},
                    Fault{"lives, half a life", "", "set level.lifeCnt 1.5", "lifeCnt is 1.5"},
                    Fault{"meter", "", "set level.loaderFrame 30",
                          "the meter shows frame 1 for loaderFrame 30"},
                    Fault{"scores", "set main.levelScore2 40", "wait 10\nset main.levelScore2 39",
                          "main.levelScore2 went back from 40 to 39"},
                    Fault{"play time", "set main.tcount2 5", "set main.tcount2 0",
                          "main.tcount2 went back from 5 to 0"},
                    Fault{"unlocks", "", "set main.selectCnt 3",
                          "main.selectCnt went back from 4 to 3"},
                    Fault{"saved unlocks", "store-set selectCnt1 7", "store-set selectCnt1 6",
                          "the saved selectCnt1 went back from 7 to 6"}));

// The checks that need a hand in the runtime: a handler, a tween and a timer
// of a clip taken off the display list, a second repeating timer on the
// level, and a progress record that no longer opens.
TEST(Invariants, CatchWhatRunsForItemsOffTheDisplayList) {
  struct Case {
    const char* what;
    std::function<void(Game&, rt::Clip&)> plant;
    const char* says;
  };
  const Case cases[] = {
      {"handler",
       [](Game&, rt::Clip& c) {
         c.on(rt::EventType::EnterFrame, rt::Handler(&c, "test", [](rt::Event&) {}));
       },
       "a handler for enter-frame bound on (stray)"},
      {"tween", [](Game& g, rt::Clip& c) { g.session().runtime().tweens().to(c, 5, {.x = 100}); },
       "a tween moves (stray)"},
      {"timer",
       [](Game& g, rt::Clip& c) {
         g.session().runtime().clock().every(
             1000, [] {}, rt::Guard(c.lifeToken()));
       },
       "a repeating timer of 1000 ms"},
      {"the level's timers",
       [](Game& g, rt::Clip&) {
         rt::DisplayObject* level = game::ConsoleNames(g.session()).item("level");
         g.session().runtime().clock().every(
             1000, [] {}, rt::Guard(level->lifeToken()));
       },
       "no handle names"},
  };
  for (const Case& c : cases) {
    Game g;
    g.run(
        "set main.selectCnt 4\nwait 4400\nclick play_btn\nclick easy\nclick leve3\nwait "
        "5700\ninvariants on");
    auto stray = std::make_shared<rt::Clip>();
    stray->className = "stray";
    g.session().shell().addChild(stray);
    c.plant(g, *stray);
    stray->removeFromParent();  // ... and kept alive here
    const auto out = g.script("wait 100\nget main.lev");
    ASSERT_EQ(out.size(), 1u) << c.what << ": " << Game::join(out);
    EXPECT_NE(out[0].find("invariant broken at event 1 "), std::string::npos)
        << c.what << ": " << out[0];
    EXPECT_NE(out[0].find(c.says), std::string::npos) << c.what << ": " << out[0];
  }
  // The record, written over with something that is no database.
  Game g;
  g.run("wait 4400\nstore-set selectCnt 2\ninvariants on");
  {
    std::ofstream(g.session().store().file(), std::ios::trunc)
        << "not a database, but long enough to be read as one";
  }
  const auto out = g.run("wait 10");
  ASSERT_EQ(out.size(), 1u) << Game::join(out);
  EXPECT_NE(out[0].find("the progress record cannot be read"), std::string::npos) << out[0];
}

}  // namespace
