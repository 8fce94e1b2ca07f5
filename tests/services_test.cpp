// Platform services: request JSON, house adverts, links, sound and the tune.
#include <SDL.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ads.h"
#include "platform/services/browser.h"
#include "platform/services/request_log.h"
#include "platform/sound/audio.h"
#include "platform/sound/tune.h"
#include "platform/sound/tune_cache.h"
#include "platform/sound/tune_mix.h"
#include "runtime/json.h"
#include "runtime/runtime.h"

using platform::Request;
using platform::RequestLog;

namespace {

std::vector<std::string> jsonLines(const RequestLog& log) {
  std::vector<std::string> out;
  for (const auto& r : log.entries()) out.push_back(platform::toJson(r));
  return out;
}

std::vector<std::string> types(const RequestLog& log) {
  std::vector<std::string> out;
  for (const auto& r : log.entries()) out.push_back(r.type);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- JSON

TEST(RequestJson, StringsAreEscaped) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"line\nbreak\ttab\r", R"("line\nbreak\ttab\r")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {"caf\xC3\xA9 \xE2\x99\xA5", "\"caf\xC3\xA9 \xE2\x99\xA5\""},  // UTF-8 kept as is
  };
  for (const auto& c : cases) EXPECT_EQ(rt::jsonString(c.in), c.out) << c.in;
}

// Whatever bytes come in (a script line, a file name), the JSON is UTF-8: a
// run of bytes that is not UTF-8 becomes one U+FFFD, and UTF-8 stays as it is.
TEST(RequestJson, StringsAreValidUtf8WhateverTheBytes) {
  const std::string bad = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"four-byte kept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"stray continuation", "a\x80z", "a" + bad + "z"},
      {"lead bytes never used", "\xC0\xC1\xF5\xFF", bad + bad + bad + bad},
      {"cut off, then ASCII", "\xE2\x82" "A", bad + "A"},
      {"cut off at the end", "x\xF0\x9F\x98", "x" + bad},
      {"overlong", "\xE0\x80\x80", bad + bad + bad},
      {"surrogate", "\xED\xA0\x80", bad + bad + bad},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
      {"last code point kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::jsonString(c.in), "\"" + c.out + "\"") << c.name;
}

TEST(RequestJson, NumbersKeepFullPrecision) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {0, "0"},          {-0.0, "0"},           {320, "320"},
      {-50, "-50"},      {2.5, "2.5"},          {0.1, "0.1"},
      {1e15, "1000000000000000"},               {9007199254740992.0, "9007199254740992"},
      {1e300, "1e+300"}, {1.0 / 3, "0.3333333333333333"},
      {NAN, "null"},     {INFINITY, "null"},    {-INFINITY, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::jsonNumber(c.in), c.out) << c.in;
  // Whatever the form, the text reads back to the very same double.
  for (double v : {0.1 + 0.2, 123456.789, -1e-7, 5e-324, 1.7976931348623157e308, 2.0 / 3}) {
    std::string s = rt::jsonNumber(v);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
  }
}

TEST(RequestJson, RequestLinesKeepFieldOrder) {
  Request banner{"banner",
                 {{"unit", std::string("house-banner")},
                  {"width", 320.0},
                  {"height", 50.0},
                  {"position", std::string("bottom-center")}}};
  EXPECT_EQ(platform::toJson(banner),
            R"({"type":"banner","unit":"house-banner","width":320,"height":50,)"
            R"("position":"bottom-center"})");
  EXPECT_EQ(platform::toJson({"keep-awake", {}}), R"({"type":"keep-awake"})");
  EXPECT_EQ(platform::toJson({"open-url", {{"url", std::string("https://x.test/?q=\"a\"")}}}),
            R"({"type":"open-url","url":"https://x.test/?q=\"a\""})");
}

// ---------------------------------------------------------------- Ads

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_shared<rt::Clip>("game");
    game_->addChild(std::make_shared<rt::Fill>(4000, 4000, 0xFF00FF00));
    game_->on(rt::EventType::Press, rt::Handler(this, "count", [this](rt::Event&) { ++gamePresses_; }));
  }
  // The game's root goes below the advert layer, as the game adds it.
  void addGame() { runtime_.stage().addChildAt(game_, 0); }
  bool reachesGame(double x, double y) {
    for (auto* at = runtime_.stage().hitTest(x, y); at; at = at->parent())
      if (at == game_.get()) return true;
    return false;
  }
  static rt::Rect global(const rt::DisplayObject* o) { return o->boundsIn(nullptr); }

  rt::Runtime runtime_;
  RequestLog log_;
  std::shared_ptr<rt::Clip> game_;
  int gamePresses_ = 0;
};

TEST_F(AdsTest, BannerSitsAtTheBottomCentreOfTheScreen) {
  struct Case {
    int screenW, screenH, w, h;
    double pixelsPerPoint;  // a page's device pixel ratio, set once the banner shows
    rt::Rect expected;
  } cases[] = {
      {1280, 810, 320, 50, 1, {480, 760, 320, 50}},
      {1920, 1080, 320, 50, 1, {800, 1030, 320, 50}},
      {2532, 1170, 320, 50, 3, {786, 1020, 960, 150}},
      {1920, 1080, 640, 100, 1, {640, 980, 640, 100}},
  };
  for (const auto& c : cases) {
    runtime_.stage().resize(c.screenW, c.screenH);
    platform::Ads ads(runtime_, log_, -1);
    addGame();
    ads.showBanner("unit-b", c.w, c.h, "bottom-center");
    ads.setPixelsPerPoint(c.pixelsPerPoint);
    auto* banner = ads.layer().child("banner");
    ASSERT_NE(banner, nullptr);
    rt::Rect r = global(banner);
    EXPECT_DOUBLE_EQ(r.x, c.expected.x);
    EXPECT_DOUBLE_EQ(r.y, c.expected.y);
    EXPECT_DOUBLE_EQ(r.w, c.expected.w);
    EXPECT_DOUBLE_EQ(r.h, c.expected.h);
    // It swallows presses over it; the game gets the rest.
    EXPECT_FALSE(reachesGame(r.x + r.w / 2, r.y + r.h / 2));
    EXPECT_FALSE(reachesGame(r.x + 1, r.y + r.h - 1));
    EXPECT_TRUE(reachesGame(r.x + r.w / 2, r.y - 1));
    EXPECT_TRUE(reachesGame(r.x - 1, r.y + r.h / 2));
  }
  EXPECT_EQ(platform::toJson(log_.entries().back()),
            R"({"type":"banner","unit":"unit-b","width":640,"height":100,)"
            R"("position":"bottom-center"})");
}

TEST_F(AdsTest, BannerFollowsResizeAndStopsListeningWhenGone) {
  {
    platform::Ads ads(runtime_, log_, -1);
    ads.showBanner("u", 320, 50, "bottom-center");
    runtime_.stage().resize(1920, 1080);
    rt::Rect r = global(ads.layer().child("banner"));
    EXPECT_DOUBLE_EQ(r.x, 800);
    EXPECT_DOUBLE_EQ(r.y, 1030);
    runtime_.stage().resize(800, 600);
    r = global(ads.layer().child("banner"));
    EXPECT_DOUBLE_EQ(r.x, 240);
    EXPECT_DOUBLE_EQ(r.y, 550);
  }
  // The layer left the display root with the Ads object, and a later resize
  // must not reach the dead object (ASan would report it).
  EXPECT_EQ(runtime_.stage().child("ads"), nullptr);
  runtime_.stage().resize(1024, 768);
}

TEST_F(AdsTest, InterstitialFlowWithManualReadiness) {
  runtime_.stage().resize(1920, 1080);
  platform::Ads ads(runtime_, log_, -1);
  addGame();
  ads.showBanner("b", 320, 50, "bottom-center");

  ads.showInterstitial();  // nothing loaded: only logged
  EXPECT_FALSE(ads.showingInterstitial());
  EXPECT_EQ(ads.layer().child("interstitial"), nullptr);

  ads.loadInterstitial("inter-1");
  EXPECT_FALSE(ads.isInterstitialReady());
  runtime_.advanceMs(60000);
  EXPECT_FALSE(ads.isInterstitialReady()) << "without auto readiness only makeReady() readies it";
  ads.makeReady();
  EXPECT_TRUE(ads.isInterstitialReady());
  ads.showInterstitial();
  EXPECT_TRUE(ads.showingInterstitial());
  EXPECT_FALSE(ads.isInterstitialReady());

  auto* overlay = ads.layer().child("interstitial");
  ASSERT_NE(overlay, nullptr);
  rt::Rect cover = global(overlay);
  EXPECT_DOUBLE_EQ(cover.x, 0);
  EXPECT_DOUBLE_EQ(cover.y, 0);
  EXPECT_DOUBLE_EQ(cover.w, 1920);
  EXPECT_DOUBLE_EQ(cover.h, 1080);
  auto* close = ads.layer().find("interstitial.close_btn");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->buttonMode);

  // Every press lands on the overlay, the banner's spot included.
  for (auto [x, y] : {std::pair{1.0, 1.0}, {960.0, 540.0}, {1919.0, 1079.0}, {960.0, 1055.0}}) {
    runtime_.stage().pointerDown(x, y);
    runtime_.stage().pointerUp(x, y);
    auto* hit = runtime_.stage().hitTest(x, y);
    bool inOverlay = false;
    for (auto* at = hit; at; at = at->parent()) inOverlay |= at == overlay;
    EXPECT_TRUE(inOverlay) << x << "," << y;
  }
  EXPECT_EQ(gamePresses_, 0);
  EXPECT_TRUE(ads.showingInterstitial());

  rt::Rect b = global(close);
  runtime_.stage().pointerDown(b.x + b.w / 2, b.y + b.h / 2);
  runtime_.stage().pointerUp(b.x + b.w / 2, b.y + b.h / 2);
  EXPECT_FALSE(ads.showingInterstitial());
  EXPECT_EQ(ads.layer().child("interstitial"), nullptr);
  runtime_.stage().pointerDown(960, 540);
  EXPECT_EQ(gamePresses_, 1);

  EXPECT_EQ(types(log_), (std::vector<std::string>{"banner", "interstitial-show",
                                                   "interstitial-load", "interstitial-show"}));
  EXPECT_EQ(jsonLines(log_)[2], R"({"type":"interstitial-load","unit":"inter-1"})");
}

TEST_F(AdsTest, InterstitialBecomesReadyAfterTheGivenTimeOnTheVirtualClock) {
  platform::Ads ads(runtime_, log_, 3000);
  ads.makeReady();  // nothing requested: stays not ready
  EXPECT_FALSE(ads.isInterstitialReady());
  ads.loadInterstitial("i");
  runtime_.advanceMs(2999);
  EXPECT_FALSE(ads.isInterstitialReady());
  runtime_.advanceMs(1);
  EXPECT_TRUE(ads.isInterstitialReady());
  ads.showInterstitial();
  EXPECT_TRUE(ads.showingInterstitial());
  EXPECT_FALSE(ads.isInterstitialReady());
  // A second request after showing waits its own full delay.
  ads.loadInterstitial("i");
  runtime_.advanceMs(2000);
  EXPECT_FALSE(ads.isInterstitialReady());
  runtime_.advanceMs(1000);
  EXPECT_TRUE(ads.isInterstitialReady());
}

TEST_F(AdsTest, HouseInterstitialSymbolCyclesItsAdvertsAndKeepsCloseOnTop) {
  // Three house adverts, each with its own full-screen artwork on its frame.
  rt::Symbol closeSym;
  closeSym.items = {rt::fill(0, 0, 80, 80, 0xFFFFFFFF)};
  runtime_.library().define("TestClose", closeSym);
  rt::Symbol inter;
  inter.frames = 3;
  inter.playing = false;
  for (int f = 1; f <= 3; ++f)
    inter.items.push_back(rt::frame(rt::fill(0, 0, 1280, 810, 0xFF000000u + f), f));
  inter.items.push_back(rt::place("close_btn", "TestClose", 1180, 20));
  runtime_.library().define("HouseInterstitial", inter);

  platform::Ads ads(runtime_, log_, 0);
  addGame();
  std::vector<int> framesShown;
  for (int i = 0; i < 4; ++i) {
    ads.loadInterstitial("i");
    runtime_.advanceMs(0);
    ads.showInterstitial();
    auto* overlay = ads.layer().childAs<rt::Clip>("interstitial");
    ASSERT_NE(overlay, nullptr);
    framesShown.push_back(overlay->currentFrame());
    // The close button of the symbol is the one that closes it.
    rt::Rect b = global(ads.layer().find("interstitial.close_btn"));
    EXPECT_DOUBLE_EQ(b.x, 1180);
    runtime_.stage().pointerDown(640, 400);
    EXPECT_TRUE(ads.showingInterstitial());
    runtime_.stage().pointerDown(b.x + 40, b.y + 40);
    EXPECT_FALSE(ads.showingInterstitial());
  }
  EXPECT_EQ(framesShown, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(gamePresses_, 0);
}

// House adverts whose `open_btn` opens the studio's page of games: with a
// page set, a whole click on the button of the banner or of the interstitial
// opens it (the interstitial stays until it is closed); with none the buttons
// are hidden and a click there opens nothing. A dimmed banner's button takes
// no press, and a banner shown while dimmed starts dimmed.
TEST_F(AdsTest, AdvertButtonsOpenTheStudioPageOrShowNone) {
  rt::Symbol button;
  button.items = {rt::fill(0, 0, 76, 42, 0xFFFFC040)};
  runtime_.library().define("TestOpen", button);
  rt::Symbol banner;
  banner.items = {rt::fill(0, 0, 320, 50, 0xFFFF80A0), rt::place("open_btn", "TestOpen", 238, 3)};
  runtime_.library().define("HouseBanner", banner);
  rt::Symbol inter;
  inter.items = {rt::fill(0, 0, 1280, 810, 0xFF402030),
                 rt::place("open_btn", "TestOpen", 600, 600)};
  runtime_.library().define("HouseInterstitial", inter);
  const std::string page = "https://studio.test/games";
  runtime_.stage().resize(1280, 810);
  auto click = [&](double x, double y) {
    runtime_.stage().pointerDown(x, y);
    runtime_.stage().pointerUp(x, y);
  };
  auto opened = [&] {
    std::vector<std::string> urls;
    for (const Request& r : log_.take())
      if (r.type == "open-url") urls.push_back(std::get<std::string>(r.fields.at(0).second));
    return urls;
  };
  const double badgeX = 480 + 238 + 38, badgeY = 760 + 3 + 21;  // the banner's button
  for (bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "with the page" : "with no page");
    platform::Browser browser(log_, /*headless=*/true, {page});
    platform::Ads ads(runtime_, log_, 0);
    if (linked) ads.linkTo(browser, page);
    ads.showBanner("b", 320, 50, "bottom-center");
    rt::DisplayObject* open = ads.layer().find("banner.open_btn");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->visible, linked);
    EXPECT_EQ(open->buttonMode, linked);
    log_.take();
    click(badgeX, badgeY);
    EXPECT_EQ(opened(), linked ? std::vector<std::string>{page} : std::vector<std::string>{});

    ads.loadInterstitial("i");
    runtime_.advanceMs(0);
    ads.showInterstitial();
    ASSERT_NE(ads.layer().find("interstitial.open_btn"), nullptr);
    EXPECT_EQ(ads.layer().find("interstitial.open_btn")->visible, linked);
    log_.take();
    click(630, 620);
    EXPECT_EQ(opened(), linked ? std::vector<std::string>{page} : std::vector<std::string>{});
    EXPECT_TRUE(ads.showingInterstitial()) << "the advert stays until it is closed";
  }

  // The banner dimmed with a paused game: its button takes no press.
  platform::Browser browser(log_, /*headless=*/true, {page});
  platform::Ads ads(runtime_, log_, -1);
  ads.linkTo(browser, page);
  ads.dimBanner(true);
  ads.showBanner("b", 320, 50, "bottom-center");
  ASSERT_NE(ads.layer().find("banner.dim"), nullptr);
  EXPECT_TRUE(ads.layer().find("banner.dim")->visible) << "shown while dimmed: dimmed";
  log_.take();
  click(badgeX, badgeY);
  EXPECT_EQ(opened(), std::vector<std::string>{});
  ads.dimBanner(false);
  EXPECT_FALSE(ads.layer().find("banner.dim")->visible);
  click(badgeX, badgeY);
  EXPECT_EQ(opened(), std::vector<std::string>{page});
}

// ---------------------------------------------------------------- Browser

TEST(Browser, OpensOnlyListedWebAddresses) {
  RequestLog log;
  platform::Browser browser(log, /*headless=*/true,
                            {"https://apps.example.com/dev", "http://plain.example/",
                             "ftp://files.example/", "file:///etc/passwd"});
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://apps.example.com/dev", true},
      {"http://plain.example/", true},
      {"https://apps.example.com/dev/other", false},  // not listed
      {"https://apps.example.com/de", false},
      {"ftp://files.example/", false},  // listed but not http(s)
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser.open(c.url), c.opens) << c.url;
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(platform::toJson(log.entries().back()),
              std::string(R"({"type":"open-url","url":)") + rt::jsonString(c.url) + "}");
  }
  EXPECT_EQ(log.entries().size(), std::size(cases));
  platform::keepAwake(log, true);
  EXPECT_EQ(platform::toJson(log.entries().back()), R"({"type":"keep-awake"})");
}

// ---------------------------------------------------------------- Audio

TEST(Audio, HeadlessCountsCopiesAndLogs) {
  RequestLog log;
  platform::Audio audio(log, /*headless=*/true);
  EXPECT_FALSE(audio.mixing());
  EXPECT_FALSE(audio.audible());
  audio.play("bgSound", 0, INT_MAX);
  audio.play("bgSound", 0, INT_MAX);
  audio.play("noSuchSound", 0, 0);  // plays nothing, not counted
  EXPECT_EQ(audio.copies(), 2);
  audio.stopAll();
  EXPECT_EQ(audio.copies(), 0);
  audio.play("bgSound", 500, 3);
  EXPECT_EQ(audio.copies(), 1);
  EXPECT_EQ(jsonLines(log),
            (std::vector<std::string>{
                R"({"type":"music-start","asset":"bgSound","position":0,"repeats":2147483647})",
                R"({"type":"music-start","asset":"bgSound","position":0,"repeats":2147483647})",
                R"({"type":"sound-stop-all"})",
                R"({"type":"music-start","asset":"bgSound","position":500,"repeats":3})"}));
}

TEST(Audio, TheTuneCountsAsLoadedOnceItIsMade) {
  RequestLog log;
  platform::Audio silent(log, /*headless=*/true);
  EXPECT_EQ(silent.bytesMade(), platform::Audio::assetBytes());  // nothing to make
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::Audio audio(log, /*headless=*/false);
  ASSERT_TRUE(audio.mixing());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (audio.bytesMade() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(audio.bytesMade(), platform::Audio::assetBytes());
  EXPECT_GT(platform::Audio::assetBytes(), 1000000u);  // half a minute of stereo
}

TEST(Audio, DummyDeviceMixesCopiesTogetherAndStops) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  RequestLog log;
  {
    platform::Audio audio(log, /*headless=*/false);
    ASSERT_TRUE(audio.mixing());
    EXPECT_FALSE(audio.audible());
    audio.play("bgSound", 0, INT_MAX);
    audio.play("bgSound", 0, INT_MAX);
    EXPECT_EQ(audio.channelsPlaying(), 2);
    audio.play("bgSound", 12345.6, 0);  // a later start in the loop, once
    EXPECT_EQ(audio.channelsPlaying(), 3);
    audio.play("bgSound", 36000, 1);  // near the end: still a valid view
    EXPECT_EQ(audio.channelsPlaying(), 4);
    EXPECT_EQ(audio.copies(), 4);
    audio.stopAll();
    EXPECT_EQ(audio.channelsPlaying(), 0);
    // More copies than the channels first allocated still all play.
    for (int i = 0; i < 20; ++i) audio.play("bgSound", 0, INT_MAX);
    EXPECT_EQ(audio.channelsPlaying(), 20);
  }  // closes while copies play
  EXPECT_EQ(types(log).size(), 25u);
}

// The audio threads of this process (SDL names them SDLAudioP<n>).
int audioThreads() {
  int n = 0;
  DIR* d = opendir("/proc/self/task");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind("SDLAudio", 0) == 0) ++n;
  }
  closedir(d);
  return n;
}

// Waits up to 3 s for the process to have `n` audio threads (a new thread
// names itself once it runs); the count then.
int awaitAudioThreads(int n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int now = audioThreads();
  while (now != n && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    now = audioThreads();
  }
  return now;
}

// Nothing heard, nothing awake: the device (and its thread, which would wake
// every period to write silence) is there only while a copy plays; a play
// after a stop sounds at once.
TEST(Audio, TheDeviceIsOpenOnlyWhileACopyPlays) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  RequestLog log;
  platform::Audio audio(log, /*headless=*/false);
  ASSERT_TRUE(audio.mixing());
  audio.finishTune();
  EXPECT_EQ(awaitAudioThreads(0), 0) << "a device open before anything plays";
  audio.play("bgSound", 0, INT_MAX);
  EXPECT_EQ(awaitAudioThreads(1), 1);
  audio.play("bgSound", 500, INT_MAX);
  EXPECT_EQ(awaitAudioThreads(1), 1);
  audio.stopAll();
  EXPECT_EQ(awaitAudioThreads(0), 0) << "still awake, all stopped";
  audio.stopAll();
  audio.play("bgSound", 0, INT_MAX);  // (as the mute is taken off)
  EXPECT_EQ(awaitAudioThreads(1), 1);
  EXPECT_EQ(audio.channelsPlaying(), 1);
  audio.stopAll();
  audio.play("bgSound", 0, INT_MAX);  // at once after a stop: waits for the close
  EXPECT_EQ(awaitAudioThreads(1), 1);
}

// A driver that cannot open a device, SDL's or the sound library's: the game
// mixes silently and says so once, in its own words only (ALSA's own error
// lines stay out of the terminal).
TEST(Audio, UnusableDriverFallsBackToSilentMixingAndSaysSoOnce) {
  const std::string noConfig = ::testing::TempDir() + "sk-no-alsa-config";
  { std::ofstream(noConfig) << ""; }  // no PCM at all, on any machine
  struct Case {
    const char* driver;
    const char* alsaConfig;  // ALSA_CONFIG_PATH, or null
  };
  RequestLog log;
  std::string all;
  for (const Case& c : {Case{"no-such-driver", nullptr}, Case{"alsa", noConfig.c_str()}}) {
    SCOPED_TRACE(c.driver);
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.alsaConfig) ::setenv("ALSA_CONFIG_PATH", c.alsaConfig, 1);
    ::testing::internal::CaptureStderr();
    {
      platform::Audio first(log, false);
      EXPECT_TRUE(first.mixing());
      EXPECT_FALSE(first.audible());
      first.play("bgSound", 0, INT_MAX);
      EXPECT_EQ(first.channelsPlaying(), 1);
    }
    { platform::Audio second(log, false); }
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ALSA_CONFIG_PATH");
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.rfind("audio: ", 0), 0u) << "not the game's own: " << line;
    all += err;
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::size_t said = 0;
  for (auto p = all.find("runs silently"); p != std::string::npos;
       p = all.find("runs silently", p + 1))
    ++said;
  EXPECT_EQ(said, 1u) << all;
}

// ---------------------------------------------------------------- Tune

// The copies' mix against SDL's own (what a mixing library adds channel by
// channel over silence at full volume), buffer after buffer: a copy's
// samples are laid out whole first (its first pass from where it starts,
// then its passes from `from`), so the loops' seams are checked too.
TEST(TuneMix, CopiesSoundAsSdlsMixOfThemAndEndAfterTheirPasses) {
  using platform::tune::Copy;
  struct Case {
    const char* what;
    int channels;
    std::size_t loopFrames;
    std::vector<Copy> copies;
    std::size_t bufferFrames;
  };
  const std::vector<Case> cases = {
      {"one copy for ever", 2, 1000, {{0, 0, -1}}, 256},
      {"one copy, buffers longer than the loop", 2, 100, {{0, 0, -1}}, 256},
      {"a later start repeats its part, twice, and ends mid-buffer", 2, 1000, {{300, 300, 2}}, 256},
      {"three copies held to the 16-bit range", 2, 997, {{0, 0, -1}, {0, 0, -1}, {500, 700, 3}}, 300},
      {"the first copy ends, the second plays on", 2, 400, {{0, 350, 1}, {0, 0, -1}}, 128},
      {"mono", 1, 333, {{0, 0, -1}, {100, 200, 1}}, 64},
  };
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> sample(-30000, 30000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ch = std::size_t(c.channels);
    std::vector<std::int16_t> loop(c.loopFrames * ch);
    for (auto& s : loop) s = std::int16_t(sample(rng));
    const std::size_t buffers = 12, total = buffers * c.bufferFrames;
    // Each copy's samples over the whole stretch (shorter when it ends).
    std::vector<std::vector<std::int16_t>> streams;
    for (const Copy& k : c.copies) {
      std::vector<std::int16_t> s(loop.begin() + std::ptrdiff_t(k.at * ch), loop.end());
      for (long long pass = 1; (k.passesLeft < 0 || pass < k.passesLeft) && s.size() < total * ch;
           ++pass)
        s.insert(s.end(), loop.begin() + std::ptrdiff_t(k.from * ch), loop.end());
      s.resize(std::min(s.size(), total * ch));
      streams.push_back(std::move(s));
    }
    std::vector<Copy> copies = c.copies;
    std::vector<std::int16_t> out(c.bufferFrames * ch), want(out.size());
    for (std::size_t b = 0; b < buffers; ++b) {
      SCOPED_TRACE("buffer " + std::to_string(b));
      platform::tune::mixCopies(loop, c.channels, copies, out);
      std::fill(want.begin(), want.end(), std::int16_t{0});
      std::size_t sounding = 0;
      for (std::size_t k = 0; k < streams.size(); ++k) {
        const auto& s = streams[k];
        const std::size_t at = b * out.size();
        if (at >= s.size()) continue;
        const std::size_t n = std::min(out.size(), s.size() - at);
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(want.data()),
                           reinterpret_cast<const Uint8*>(s.data() + at), AUDIO_S16SYS,
                           Uint32(n * sizeof(std::int16_t)), SDL_MIX_MAXVOLUME);
        if (c.copies[k].passesLeft < 0 || at + out.size() < s.size()) ++sounding;
      }
      ASSERT_EQ(out, want);
      EXPECT_EQ(copies.size(), sounding) << "copies left";
    }
  }
}


TEST(Tune, LoopIsSeamlessAndOfTheRightLength) {
  const platform::tune::Pcm pcm = platform::tune::generate();
  const double seconds = static_cast<double>(pcm.frames()) / pcm.sampleRate;
  EXPECT_GE(seconds, 20.0);
  EXPECT_LE(seconds, 40.0);
  EXPECT_EQ(pcm.frames(), platform::tune::loopFrames(pcm.sampleRate));
  EXPECT_EQ(pcm.frames() % 25200, 0u) << "a whole number of beats at 105 bpm";
  EXPECT_EQ(platform::Audio::assetBytes(), pcm.samples.size() * sizeof(std::int16_t));

  const std::size_t n = pcm.frames();
  for (int ch = 0; ch < 2; ++ch) {
    auto at = [&](std::size_t f) { return static_cast<double>(pcm.samples[2 * (f % n) + ch]); };
    std::vector<double> steps(n - 1);
    double sum = 0, peak = 0;
    for (std::size_t f = 0; f + 1 < n; ++f) {
      steps[f] = std::abs(at(f + 1) - at(f));
      sum += at(f);
      peak = std::max(peak, std::abs(at(f)));
    }
    std::sort(steps.begin(), steps.end());
    const double seam = std::abs(at(0) - at(n - 1));
    const double typical = steps[steps.size() / 2];
    const double p999 = steps[steps.size() * 999 / 1000];
    RecordProperty("seam_step_ch" + std::to_string(ch), std::to_string(seam));
    RecordProperty("median_step_ch" + std::to_string(ch), std::to_string(typical));
    // The step from the last frame to the first is an ordinary one.
    EXPECT_LE(seam, p999) << "channel " << ch << " median step " << typical;
    // The signal around the seam also moves like the rest (no jump in level).
    double before = 0, after = 0;
    for (std::size_t k = 1; k <= 64; ++k) {
      before += at(n - k);
      after += at(k - 1);
    }
    EXPECT_LE(std::abs(before - after) / 64, 8 * p999) << "channel " << ch;
    EXPECT_LT(std::abs(sum / static_cast<double>(n)), 0.005 * 32767) << "no DC offset";
    EXPECT_GT(peak, 0.3 * 32767) << "audible";
    EXPECT_LE(peak, 0.55 * 32767) << "headroom for copies adding up";
  }
}

// The kept tune: made once, read back sample for sample; any file that is not
// exactly this synthesiser's tune at this rate is not used but made again.
class TuneCache : public ::testing::Test {
 protected:
  static const platform::tune::Pcm& made() {
    static const platform::tune::Pcm pcm = platform::tune::generate(22050);
    return pcm;
  }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("sk-tune-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "tune.cache";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_, file_;
};

TEST_F(TuneCache, AMadeTuneIsKeptAndReadBackUnchanged) {
  ASSERT_TRUE(platform::tune::writeCached(file_, made()));
  auto back = platform::tune::readCached(file_, 22050);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_TRUE(back->samples == made().samples);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  // Asked for at another rate, the file does not answer.
  EXPECT_FALSE(platform::tune::readCached(file_, 44100).has_value());
}

TEST_F(TuneCache, AFileThatIsNotThisTuneIsMadeAgainAndReplaced) {
  struct Spoil {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  const std::vector<Spoil> spoils = {
      {"missing", [](std::string& b) { b.clear(); }},
      {"cut short", [](std::string& b) { b.resize(b.size() - 2); }},
      {"a sample changed", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
      {"another version", [](std::string& b) { b[8] = b[8] == '0' ? '1' : '0'; }},
      {"bytes after the samples", [](std::string& b) { b += "xx"; }},
  };
  ASSERT_TRUE(platform::tune::writeCached(file_, made()));
  std::string good;
  {
    std::ifstream in(file_, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const auto& s : spoils) {
    std::string bytes = good;
    s.apply(bytes);
    {
      std::ofstream out(file_, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    EXPECT_FALSE(platform::tune::readCached(file_, 22050).has_value()) << s.what;
    const platform::tune::Pcm pcm = platform::tune::cachedOrMade(file_, 22050);
    EXPECT_TRUE(pcm.samples == made().samples) << s.what;
    auto back = platform::tune::readCached(file_, 22050);
    EXPECT_TRUE(back && back->samples == made().samples) << s.what << ": the file was not mended";
  }
}

// Something at the kept tune's place that is not a regular file: never waited
// on (a named pipe with no writer held the tune's worker, and so the whole
// game, for ever), taken as no file, and left as it was; the tune is made.
TEST_F(TuneCache, SomethingElseThanAFileIsNotWaitedOnNorReplaced) {
  namespace fs = std::filesystem;
  struct Odd {
    const char* what;
    std::function<void(const fs::path&)> make;
    fs::file_type stays;  // what is at the place afterwards (not following links)
  };
  const fs::path stale = dir_ / "stale";
  std::ofstream(stale) << "not a tune";
  const std::vector<Odd> odds = {
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       fs::file_type::fifo},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
      {"a link to a named pipe",
       [&](const fs::path& p) {
         ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
         fs::create_symlink(dir_ / "pipe", p);
       },
       fs::file_type::symlink},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       fs::file_type::symlink},
      {"a link to a stale file", [&](const fs::path& p) { fs::create_symlink(stale, p); },
       fs::file_type::symlink},
  };
  for (const Odd& odd : odds) {
    fs::remove(dir_ / "pipe");
    fs::remove_all(file_);
    odd.make(file_);
    auto tune = std::async(std::launch::async,
                           [this] { return platform::tune::cachedOrMade(file_, 22050); });
    if (tune.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
      ADD_FAILURE() << odd.what << ": the tune waited on it";
      // A writer lets the waiting reader go, so the test can end.
      const int w = ::open(file_.c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) ::close(w);
    }
    const platform::tune::Pcm pcm = tune.get();
    EXPECT_TRUE(pcm.samples == made().samples) << odd.what;
    EXPECT_EQ(fs::symlink_status(file_).type(), odd.stays) << odd.what << ": replaced";
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path() != file_ && e.path() != stale && e.path() != dir_ / "pipe")
        beside.push_back(e.path().filename().string());
    EXPECT_TRUE(beside.empty()) << odd.what << ": left " << beside.front();
  }
  std::ifstream in(stale);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a tune");
}
