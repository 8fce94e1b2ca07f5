// What the player is shown, through the console and the art: the marker at
// the edge for a watcher out of sight that can still catch the couple, the
// "!" that pops once, the words for a mouse, how to play (the select screens'
// strip, the fail panel and the store's text), the games panel's arrows, the
// house adverts' buttons and the banner dimmed with the pause. None of it
// changes a rule: the catch flags stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "art/art.h"
#include "game_fixture.h"
#include "runtime/runtime.h"
#include "settings.h"

using testing_game::Game;
using testing_game::ticksUntil;

namespace {

// Random draws for the game's permutation rule (as the watchers' tests pin them).
std::string coin(char side) { return side == 'R' ? "0.9 0" : "0.1 0"; }
constexpr const char* kFirstTurnOf4 = "0.9 0 0 0";  // a permutation of 1..4 whose second entry is 1

// ---------------------------------------------------------------- the edge marker

struct AwayCase {
  const char* what;
  int level, stage;
  char side;          // 'R' walks leftwards off the left edge, 'L' rightwards off the right
  std::string draws;  // queued at the stage's start
  int comesBackAs;    // the onlooker number the marker shows once the side has chosen again
};

class WatcherAway : public testing::TestWithParam<AwayCase> {};

// An onlooker that looked and walks on untapped: on screen it carries the
// small "!"; the tick it leaves the picture the marker of its side comes up at
// the edge it comes back from, with its face, and stays while it is away; the
// catch flag is untouched by all this.
TEST_P(WatcherAway, TheMarkerStandsAtTheEdgeItComesBackFrom) {
  const AwayCase& c = GetParam();
  Game g;
  g.toStage(c.level, c.stage, c.draws);
  const std::string who = std::string("level.") + c.side + "char_mc1";
  const std::string mark = std::string("level.") + c.side + "edge_mc";
  const std::string other = std::string("level.") + (c.side == 'R' ? 'L' : 'R') + "edge_mc";
  const std::string flag = c.side == 'R' ? "level.caughtVar1" : "level.caughtVar";
  ASSERT_GE(ticksUntil(g, who + ":frame", "3", 4000), 0) << "it never looked";
  EXPECT_EQ(g.get(mark + ":visible"), "false") << "in sight: no marker";
  ASSERT_GE(ticksUntil(g, who + ":frame", "1", 200), 0);
  g.run("ticks 1");
  EXPECT_EQ(g.get(who + ".alert_mc:visible"), "true") << "walks on with the small \"!\"";
  EXPECT_EQ(g.get(mark + ":visible"), "false");

  ASSERT_GE(ticksUntil(g, mark + ":visible", "true", 2000), 0) << "no marker once it was gone";
  const double x = g.number(who + ":x");
  if (c.side == 'R') {
    EXPECT_LT(x, -70);
    EXPECT_GE(x, -74) << "the marker comes the tick it leaves the picture";
  } else {
    EXPECT_GT(x, 1350);
    EXPECT_LE(x, 1354) << "the marker comes the tick it leaves the picture";
  }
  EXPECT_EQ(g.get(mark + ":frame"), "1") << "its own face";
  EXPECT_EQ(g.get(flag), "true");
  if (c.stage == 1 || c.level > 1) {
    EXPECT_EQ(g.get(other + ":visible"), "false");
  }
  EXPECT_EQ(g.get("level.Redge_mc:x"), "1272") << "the right marker at the right edge";
  EXPECT_EQ(g.get("level.Ledge_mc:x"), "8") << "the left one at the left edge";

  // Put back at its re-entry place the side chooses again: the marker shows
  // whoever comes back for the side, carrying the "!".
  ASSERT_GE(
      ticksUntil(g, who + ":x", c.side == 'R' ? (c.level == 1 ? "1520" : "1600") : "-350", 400), 0);
  g.run("wait 200");
  EXPECT_EQ(g.get(mark + ":visible"), "true");
  EXPECT_EQ(g.number(mark + ":frame"), c.comesBackAs);
  EXPECT_EQ(g.get(flag), "true");
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, WatcherAway,
    testing::Values(AwayCase{"park_right", 1, 1, 'R', coin('R') + " " + kFirstTurnOf4, 1},
                    AwayCase{"park_left", 1, 1, 'L', coin('L') + " " + kFirstTurnOf4, 1},
                    // Both sides walk; the right side's next crossing is its onlooker 2.
                    AwayCase{"park_both_sides", 1, 2, 'R',
                             coin('R') + " " + kFirstTurnOf4 + " " + kFirstTurnOf4, 2},
                    AwayCase{"street_right", 3, 2, 'R', coin('R') + " 0 0 " + kFirstTurnOf4, 1},
                    AwayCase{"seaside_left", 4, 2, 'L', coin('L') + " 0 0 " + kFirstTurnOf4, 1}),
    [](const testing::TestParamInfo<AwayCase>& p) { return std::string(p.param.what); });

// The park, one side at a time: while the jogger is away the runner crosses
// (and is tapped); when the jogger walks back into the picture its marker
// goes and its small "!" shows; a tap on it clears the flag and the "!".
TEST(WatcherAway, ComingBackItCarriesTheSmallBangUntilTapped) {
  Game g;
  g.toStage(1, 1, coin('R') + " " + kFirstTurnOf4);
  ASSERT_GE(ticksUntil(g, "level.Redge_mc:visible", "true", 4000), 0);
  ASSERT_GE(ticksUntil(g, "level.caughtVar", "true", 2000), 0) << "the runner looks";
  EXPECT_EQ(g.get("level.Redge_mc:visible"), "true") << "the jogger is still away";
  g.run("click Lchar_mc1.hit");
  EXPECT_EQ(g.get("level.caughtVar"), "false");
  ASSERT_GE(ticksUntil(g, "level.Redge_mc:visible", "false", 2000), 0);
  EXPECT_LE(g.number("level.Rchar_mc1:x"), 1350) << "back in the picture";
  EXPECT_GT(g.number("level.Rchar_mc1:x"), 1340);
  EXPECT_EQ(g.get("level.Rchar_mc1.alert_mc:visible"), "true");
  EXPECT_EQ(g.get("level.caughtVar1"), "true");
  g.run("click Rchar_mc1.hit");
  EXPECT_EQ(g.get("level.caughtVar1"), "false");
  EXPECT_EQ(g.get("level.Rchar_mc1.alert_mc:visible"), "false");
  EXPECT_EQ(g.get("level.Redge_mc:visible"), "false");
}

// The marker belongs to the flag: when the stage is won, or failed, while
// the watcher is away, the clear-down takes the marker down with the flag.
TEST(WatcherAway, TheMarkerGoesWithTheFlagAtTheClearDown) {
  for (const char* end : {"won", "failed"}) {
    SCOPED_TRACE(end);
    Game g;
    g.toStage(1, 1, coin('R') + " " + kFirstTurnOf4);
    ASSERT_GE(ticksUntil(g, "level.Redge_mc:visible", "true", 4000), 0);
    if (std::string(end) == "won") {
      g.run("set level.loaderFrame 89.9");
      g.kiss(1);
    } else {
      g.run("set level.timerCnt 1\nwait 1000");
    }
    EXPECT_EQ(g.get("level.caughtVar1"), "false");
    EXPECT_EQ(g.get("level.Redge_mc:visible"), "false");
  }
}

// ---------------------------------------------------------------- art that pops once

// The "!" over a looking watcher and the edge marker pop in once and then
// only bob: their first frames never come again, however long they show.
TEST(Bubbles, PopInOnceThenOnlyBob) {
  struct Case {
    const char* symbol;
    int popFrames;
  } cases[] = {{"BangPop", 5}, {"EdgeMark_Walker_jogger", 6}, {"EdgeMark_Walker_runner", 6}};
  Game g;
  rt::Runtime& r = g.session().runtime();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    auto clip = r.create(c.symbol);
    ASSERT_NE(clip, nullptr);
    r.stage().addChild(clip);
    std::vector<int> frames;
    for (int t = 0; t < 200; ++t) {
      frames.push_back(clip->currentFrame());
      r.advanceTicks(1);
    }
    for (int t = 0; t < c.popFrames; ++t) EXPECT_EQ(frames[t], t + 1);
    for (std::size_t t = c.popFrames; t < frames.size(); ++t)
      ASSERT_GT(frames[t], c.popFrames) << "the pop came again on tick " << t;
    r.stage().removeChild(clip.get());
  }
}

// ---------------------------------------------------------------- words and rules

// Every "Tap ..." of the art says "Click ..." while the pointer is a mouse.
TEST(Words, EveryTapSaysClickWithAMouse) {
  Game g;
  const rt::Library& lib = g.session().runtime().library();
  int taps = 0;
  for (const std::string& name : lib.names())
    for (const rt::Item& it : lib.symbol(name)->items) {
      if (it.kind != rt::Item::Kind::Text || it.text.text.rfind("Tap", 0) != 0) continue;
      ++taps;
      EXPECT_EQ(it.text.mouseText, "Click" + it.text.text.substr(3))
          << name << ": " << it.text.text;
    }
  EXPECT_GE(taps, 4) << "the pause, the games panel, the strip and the fail panel";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// How to play is on both select screens, and the store's text lists the same
// three rules in the same words.
TEST(HowToPlay, TheSelectScreensAndTheStoreSayTheSameThreeRules) {
  const std::vector<std::string> rules = art::howToPlayRules();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[2], "Tap a watcher who saw you");
  const std::string store = readFile(SK_METAINFO_IN);
  ASSERT_FALSE(store.empty());
  for (const std::string& rule : rules)
    EXPECT_NE(store.find("<li>" + rule + ".</li>"), std::string::npos) << rule;

  Game g;
  for (bool difficult : {false, true}) {
    g.toSelect(difficult);
    app::Shell& shell = g.session().shell();
    bool strip = false;
    for (const auto& child : shell.children()) {
      auto* clip = dynamic_cast<rt::Clip*>(child.get());
      strip = strip || (clip && clip->className == "HowToPlay" && clip->shown());
    }
    EXPECT_TRUE(strip) << (difficult ? "difficult" : "easy") << " levels";
    g.run("relaunch");
  }
}

// ---------------------------------------------------------------- texts on a phone

// A text the screen shows, as the console's `texts` lists it (screen pixels).
struct ShownText {
  std::string words;
  rt::Rect box;
  double size = 0;
};

std::vector<ShownText> textsOf(Game& g) {
  const std::vector<std::string> out = g.run("texts");
  std::vector<ShownText> texts;
  if (out.size() != 1) return texts;
  static const std::regex entry(
      R"re(\{"text":"((?:[^"\\]|\\.)*)","box":\{"x":([^,]+),"y":([^,]+),"w":([^,]+),"h":([^}]+)\},"size":([^}]+)\})re");
  for (std::sregex_iterator m(out[0].begin(), out[0].end(), entry), end; m != end; ++m)
    texts.push_back({std::regex_replace((*m)[1].str(), std::regex(R"(\\n)"), "\n"), {std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4]),
                               std::stod((*m)[5])},
                     std::stod((*m)[6])});
  return texts;
}

bool overlap(const rt::Rect& a, const rt::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct PhoneScreenCase {
  const char* what;
  std::string script;     // after the phone's size
  const char* shows;      // words the screen must show (it was reached)
  int shellStep = 0;      // 1: the end screen, 2: an interstitial (no press reaches them)
  std::string covered;    // items that other art covers where the banner is (hidden for that check)
};

void PrintTo(const PhoneScreenCase& c, std::ostream* os) { *os << c.what; }

class OnAPhone : public testing::TestWithParam<PhoneScreenCase> {};

// On a 844 x 390 phone (the canvas stretched to it, a CSS pixel a screen
// pixel headless), and on the same phone with its notch's insets (47 CSS
// pixels left and right, 21 below: the canvas fits the 750 x 369 safe area),
// every text a screen shows is at least 12 CSS pixels tall, and none of the
// game's lies under the house banner at the bottom.
TEST_P(OnAPhone, EveryTextIsAtLeast12CssPixelsAndNoneIsUnderTheBanner) {
  const PhoneScreenCase& c = GetParam();
  for (const char* size : {"844 390", "750 369"}) {
    SCOPED_TRACE(size);
    Game g;
    g.run(std::string("resize ") + size + "\nset main.selectCnt 4\n" + c.script);
    app::Shell& shell = g.session().shell();
    if (c.shellStep == 1) shell.gotoAndStop("gameEnds");
    if (c.shellStep == 2) {
      shell.offerInterstitial();
      g.run("ad-ready");
      shell.offerInterstitial();
      g.run("wait 100");
    }
    ASSERT_FALSE(g.failed()) << g.diagnostics();
    const std::vector<ShownText> all = textsOf(g);
    bool reached = false;
    for (const ShownText& t : all) {
      reached = reached || t.words == c.shows;
      EXPECT_GE(t.size, 12) << t.words;
    }
    EXPECT_TRUE(reached) << "no \"" << c.shows << "\" among " << all.size() << " texts";

    if (c.shellStep == 2) continue;  // the advert covers the banner
    const std::string b = g.get("ads.banner:bounds");
    static const std::regex box(R"re(\{"x":([^,]+),"y":([^,]+),"w":([^,]+),"h":([^}]+)\})re");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(b, m, box)) << b;
    const rt::Rect banner{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    EXPECT_EQ(banner.h, 50);
    g.run("set ads.banner:visible false" + c.covered);
    for (const ShownText& t : textsOf(g))
      EXPECT_FALSE(overlap(t.box, banner)) << "\"" << t.words << "\" lies under the banner";
  }
}

const std::string kInPlay = "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 5700\n";
const std::string kWin = "set level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease\nwait 1300\n";

INSTANTIATE_TEST_SUITE_P(
    Screens, OnAPhone,
    testing::Values(
        PhoneScreenCase{"title", "wait 4400", "Sneak a kiss when nobody is looking!"},
        // (The rows below the list's window stand behind the panel's footer.)
        PhoneScreenCase{"more games", "wait 4400\nclick moreGames_btn\nwait 1000",
                        "Click a game to see it in the store", 0,
                        "\nset gamesPanel_mc.clip_mc:visible false"},
        PhoneScreenCase{"mode choice", "wait 4400\nclick play_btn\nwait 300", "Take your time"},
        PhoneScreenCase{"easy levels", "wait 4400\nclick play_btn\nclick easy",
                        "Let go when\nsomeone turns"},
        PhoneScreenCase{"difficult levels", "wait 4400\nclick play_btn\nclick diff",
                        "Click a watcher\nwho saw you"},
        PhoneScreenCase{"stage clear", kInPlay + kWin, "Seconds left count\nas a bonus"},
        PhoneScreenCase{"three catches",
                        kInPlay + "set level.caughtVar true\npress char_mc\nticks 1\nrelease\n"
                                  "press char_mc\nticks 1\nrelease\npress char_mc\nticks 1\n"
                                  "release\nset level.caughtVar false\nwait 2100",
                        "Kiss while nobody looks\nand beat the clock."},
        PhoneScreenCase{"time up in the park", kInPlay + "set level.timerCnt 1\nwait 2500",
                        "Fill the kiss meter\nbefore the clock runs out."},
        PhoneScreenCase{"time up at the funfair",
                        "wait 4400\nclick play_btn\nclick easy\nclick leve2\nwait 5700\n"
                        "set level.timerCnt 1\nwait 2000",
                        "The clock beat the lovebirds"},
        PhoneScreenCase{"home", kInPlay + "click home_mc\nwait 1100",
                        "The stage you are playing\nwill end here."},
        PhoneScreenCase{"paused", kInPlay + "click pause_mc\nwait 100", "Click to play on"},
        PhoneScreenCase{"level complete",
                        kInPlay + kWin + "click level_pan.next_btn\nwait 300\n" + kWin +
                            "click level_pan.next_btn\nwait 300\n" + kWin +
                            "click level_pan.next_btn\nwait 300\n" + kWin,
                        "A new place is waiting for you"},
        PhoneScreenCase{"end", "wait 4400", "Total score", 1},
        PhoneScreenCase{"interstitial", "wait 4400", "Match three", 2}));

// ---------------------------------------------------------------- the games panel

// The arrow drawn pointing down brings the games further down the list into
// the window (the rows move up), the one pointing up brings them back.
TEST(GamesPanelArrows, EachGoesThroughTheListTheWayItPoints) {
  Game g;
  g.toTitle();
  g.run("click moreGames_btn\nwait 1000");
  rt::DisplayObject& panel = *g.session().shell().find("gamesPanel_mc");
  auto arrowDrawn = [&](const char* asset) -> std::string {
    for (const char* name : {"up_mc", "down_mc"})
      for (const auto& part : panel.child(name)->children())
        if (auto* im = dynamic_cast<rt::Image*>(part.get()); im && im->asset == asset) return name;
    return "";
  };
  const std::string down = arrowDrawn("ui_btn_arrow_down"), up = arrowDrawn("ui_btn_arrow_up");
  ASSERT_FALSE(down.empty());
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(g.get("gamesPanel_mc." + down + ":visible"), "true") << "the way into the list shows";
  const double top =
      g.number("gamesPanel_mc.clip_mc.link1:y") + g.number("gamesPanel_mc.clip_mc:y");
  g.run("click gamesPanel_mc." + down + "\nwait 600");
  const double moved =
      g.number("gamesPanel_mc.clip_mc:y") + g.number("gamesPanel_mc.clip_mc.link1:y");
  EXPECT_LT(moved, top) << "pointing down: the rows move up, later games come in";
  EXPECT_EQ(g.get("gamesPanel_mc." + up + ":visible"), "true");
  g.run("click gamesPanel_mc." + up + "\nwait 600");
  EXPECT_EQ(g.number("gamesPanel_mc.clip_mc:y") + g.number("gamesPanel_mc.clip_mc.link1:y"), top)
      << "pointing up: back to the top of the list";
}

// ---------------------------------------------------------------- adverts

// Every gradient or filter an SVG of the art fills with is defined in that
// file: an undefined one leaves the shape unpainted (the banner's strip was).
TEST(Adverts, EveryPaintAnArtworkUsesIsDefinedInIt) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(SK_ART_DIR)) {
    if (e.path().extension() != ".svg") continue;
    ++files;
    const std::string svg = readFile(e.path().string());
    for (std::size_t at = svg.find("url(#"); at != std::string::npos;
         at = svg.find("url(#", at + 1)) {
      const std::string id = svg.substr(at + 5, svg.find(')', at) - at - 5);
      EXPECT_NE(svg.find("id=\"" + id + "\""), std::string::npos)
          << e.path().filename() << ": #" << id;
    }
  }
  EXPECT_GT(files, 100);
}

// The house adverts' buttons open the studio's page of games (the title's
// link), through the link rules; the interstitial stays until it is closed.
TEST(Adverts, TheirButtonsOpenTheStudiosPageOfGames) {
  Game g;
  g.toTitle();
  const std::string opened =
      R"({"type":"open-url","url":")" + std::string(settings::kDeveloperUrl) + R"("})";
  g.run("log");
  EXPECT_EQ(g.run("click ads.banner.open_btn\nlog"), std::vector<std::string>{"[" + opened + "]"});
  app::Shell& shell = g.session().shell();
  shell.offerInterstitial();
  g.run("ad-ready");
  shell.offerInterstitial();
  g.run("log");
  EXPECT_EQ(g.run("click ads.interstitial.open_btn\nlog"),
            std::vector<std::string>{"[" + opened + "]"});
  EXPECT_TRUE(g.session().ads().showingInterstitial()) << "it stays until it is closed";
  g.run("click ads.interstitial.close_btn");
  EXPECT_FALSE(g.session().ads().showingInterstitial());
}

// The banner is dimmed with the paused game and bright again on the resume,
// and every screen comes up with it bright.
TEST(Adverts, TheBannerDimsWithThePause) {
  Game g;
  g.run("resize 1280 810");
  g.toPlay(1);
  const std::string opened =
      R"({"type":"open-url","url":")" + std::string(settings::kDeveloperUrl) + R"("})";
  EXPECT_EQ(g.get("ads.banner.dim:visible"), "false");
  g.run("log");
  EXPECT_EQ(g.run("pressat 756 784\nreleaseat 756 784\nlog"),
            std::vector<std::string>{"[" + opened + "]"})
      << "the banner's button, at the bottom centre";
  g.run("click pause_mc");
  EXPECT_EQ(g.get("level.pauseBg_mc:visible"), "true");
  EXPECT_EQ(g.get("ads.banner.dim:visible"), "true");
  g.run("log");
  EXPECT_EQ(g.run("pressat 756 784\nreleaseat 756 784\nlog"), std::vector<std::string>{"[]"})
      << "a dimmed banner's button opens nothing";
  g.run("click pauseBg_mc.pause_btngea");
  EXPECT_EQ(g.get("ads.banner.dim:visible"), "false");
  // (A player cannot leave a paused level: the overlay covers the home button.)
  g.session().shell().dimBanner(true);
  g.run("click home_mc\nwait 1100\nclick home_p.yes_btn\nwait 400");
  EXPECT_EQ(g.get("main:label"), "\"start\"");
  EXPECT_EQ(g.get("ads.banner.dim:visible"), "false") << "the title comes up bright";
}

}  // namespace
