// The game as a desktop window: keys through the host's event path, and
// presses on a window of another size than the picture landing on the button
// under them (letterboxed), in a real window on a private X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "main/bot.h"
#include "platform/host.h"
#include "platform/renderer.h"
#include "platform/video.h"

namespace {

using testing_game::Game;

rt::DisplayObject* findNamed(rt::DisplayObject& root, std::string_view name) {
  if (root.name == name) return &root;
  for (const auto& c : root.children())
    if (rt::DisplayObject* hit = findNamed(*c, name)) return hit;
  return nullptr;
}

// A window that only remembers whether it fills the screen.
class FakeWindow : public platform::Offscreen {
 public:
  FakeWindow() : Offscreen(1280, 810) {}
  bool fullscreen() const override { return full; }
  void setFullscreen(bool on) override {
    full = on;
    ++switches;
  }
  bool full = false;
  int switches = 0;
};

struct KeyCase {
  const char* what;
  SDL_Keycode key;
  Uint16 mod;
  bool held;        // a key repeat, not a fresh press
  bool fullBefore;  // full screen when the key comes
  bool fullAfter;
  bool quits;
};

void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.what; }

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, SwitchFullScreenOrQuitAndNeverTouchTheGame) {
  const KeyCase k = GetParam();
  Game g;
  g.toTitle();
  g.run("click play_btn");  // the mode choice: Esc must not go back from it
  const std::string before = g.get("main:label") + g.get("main.mv") + g.get("main.lev");
  ASSERT_EQ(g.get("main:label"), "\"Mode_page\"");

  FakeWindow window;
  window.full = k.fullBefore;
  platform::Renderer renderer(window.renderer(), {}, {});
  platform::Host host(window, renderer, g.session().runtime());
  int quits = 0;
  host.onQuit = [&] { ++quits; };

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = k.held ? 1 : 0;
  e.key.keysym.sym = k.key;
  e.key.keysym.mod = k.mod;
  const bool goesOn = host.handle(e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  host.handle(e);

  EXPECT_EQ(window.full, k.fullAfter);
  EXPECT_EQ(window.switches, k.fullAfter != k.fullBefore ? 1 : 0);
  EXPECT_EQ(goesOn, !k.quits);
  EXPECT_EQ(quits, k.quits ? 1 : 0);  // the save that the close button makes
  EXPECT_EQ(g.get("main:label") + g.get("main.mv") + g.get("main.lev"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    testing::Values(
        KeyCase{"F11 in a window", SDLK_F11, KMOD_NONE, false, false, true, false},
        KeyCase{"F11 in full screen", SDLK_F11, KMOD_NONE, false, true, false, false},
        KeyCase{"F11 held switches once", SDLK_F11, KMOD_NONE, true, false, false, false},
        KeyCase{"Alt+Enter in a window", SDLK_RETURN, KMOD_LALT, false, false, true, false},
        KeyCase{"Alt+keypad Enter in full screen", SDLK_KP_ENTER, KMOD_RALT, false, true, false,
                false},
        KeyCase{"Enter alone", SDLK_RETURN, KMOD_NONE, false, false, false, false},
        KeyCase{"Esc in full screen", SDLK_ESCAPE, KMOD_NONE, false, true, false, false},
        KeyCase{"Esc in a window", SDLK_ESCAPE, KMOD_NONE, false, false, false, false},
        KeyCase{"Ctrl+Q", SDLK_q, KMOD_LCTRL, false, false, false, true},
        KeyCase{"Ctrl+Q in full screen", SDLK_q, KMOD_RCTRL, false, true, true, true},
        KeyCase{"Q alone", SDLK_q, KMOD_NONE, false, false, false, false},
        KeyCase{"the device's back key", SDLK_AC_BACK, KMOD_NONE, false, true, true, false}));

// The wall clock's step per frame: whole units with the rest carried, the
// cap after a stall, and no wrap however long the gap.
TEST(ClockStep, CountsBecomeUnitsWithTheRestCarriedAndLongGapsCapped) {
  const rt::Time cap = rt::fromMs(250);
  struct Case {
    Uint64 elapsed, freq;
    rt::Time units;
    Uint64 used;
  };
  constexpr Uint64 kGHz = 1000000000;
  for (const Case& c : {
           Case{16666667, kGHz, 500, 16666666},           // a 60 Hz frame at 1 GHz
           Case{33333, 1000000, 999, 33300},               // 1 MHz: 33.3 ms
           Case{0, kGHz, 0, 0},
           Case{250 * kGHz / 1000, kGHz, cap, 250 * kGHz / 1000},  // exactly the cap
           Case{7 * 86400 * kGHz, kGHz, cap, 7 * 86400 * kGHz},    // a week's suspend
           Case{~Uint64{0}, kGHz, cap, ~Uint64{0}},
           Case{~Uint64{0}, 3, cap, ~Uint64{0}},
       }) {
    const platform::ClockStep s = platform::clockStep(c.elapsed, c.freq, cap);
    EXPECT_EQ(s.units, c.units) << c.elapsed << " at " << c.freq;
    EXPECT_EQ(s.used, c.used) << c.elapsed << " at " << c.freq;
  }
  // Frames of uneven length add up to the units of their sum: nothing lost.
  Uint64 counter = 0, last = 0;
  rt::Time total = 0;
  for (int i = 0; i < 10000; ++i) {
    counter += 16666667 + (i % 7) * 1234567;
    const platform::ClockStep s = platform::clockStep(counter - last, kGHz, cap);
    last += s.used;
    total += s.units;
  }
  EXPECT_EQ(total, rt::Time(counter / kGHz * 30000 + counter % kGHz * 30000 / kGHz));
}

// A requested window against the desktop's free area: kept when it fits,
// else scaled down keeping its aspect, never below the minimum.
struct FitCase {
  int w, h, maxW, maxH;
  int fitW, fitH;
};

TEST(WindowFit, RequestsAreFittedKeepingTheAspectAndTheMinimum) {
  for (const FitCase& c : {
           FitCase{1280, 810, 1920, 1080, 1280, 810},  // fits
           FitCase{1280, 810, 1278, 775, 1224, 775},   // a little too tall
           FitCase{3000, 1000, 1278, 775, 1278, 426},  // far too wide
           FitCase{1280, 810, 0, 0, 1280, 810},        // no known desktop
           FitCase{200, 100, 1920, 1080, 480, 304},    // below the minimum
           FitCase{2560, 1620, 640, 480, 640, 405},    // fitted, still above it
       }) {
    const platform::WindowSize s = platform::fitWindow(c.w, c.h, c.maxW, c.maxH);
    EXPECT_EQ(s.w, c.fitW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    EXPECT_EQ(s.h, c.fitH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
  }
}

// A private X server for the test (Xvfb), or nothing when there is none.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The autoplay bot in the window's loop: the host runs the game N times as
// fast as the wall clock, one tick at a time, and the bot acts after each
// tick, between ticks as input does; it completes a level so.
TEST(Autoplay, ThroughTheHostAfterEveryTickAndFasterThanRealTime) {
  Game g;
  FakeWindow window;
  platform::Renderer renderer(window.renderer(), {}, {});
  platform::Host host(window, renderer, g.session().runtime());
  host.speed = 50;
  game::BotPlan plan;
  plan.levels = {1};
  game::Bot bot(g.session(), game::BotSkill::good(), plan, 1);
  rt::Scheduler& clock = g.session().runtime().clock();
  std::int64_t calls = 0;
  bool onTicks = true;
  host.betweenTicks = [&] {
    ++calls;
    onTicks = onTicks && clock.now() % rt::kUnitsPerTick == 0;
    bot.step();
  };
  const auto start = std::chrono::steady_clock::now();
  auto wallSeconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  while (!bot.done() && wallSeconds() < 60) host.frame();
  EXPECT_EQ(bot.completed(), std::vector<int>{1});
  EXPECT_EQ(calls, clock.ticks()) << "once after every tick";
  EXPECT_TRUE(onTicks) << "the clock stands on a tick when the bot acts";
  EXPECT_GT(rt::toSeconds(clock.now()) / wallSeconds(), 10) << "about 50 times real speed";
}

struct WindowSize {
  int w, h;
};

void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class LetterboxedPress : public testing::TestWithParam<WindowSize> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>();
    if (server_->display().empty()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
    setenv("DISPLAY", server_->display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    platform::WindowOptions o;
    o.fullscreen = false;
    o.width = 1280;
    o.height = 810;
    o.software = true;
    try {
      video_.emplace(o);
    } catch (const platform::NoDisplay& e) {
      GTEST_SKIP() << e.what();
    }
  }
  void TearDown() override {
    video_.reset();
    unsetenv("DISPLAY");
    server_.reset();
  }

  // Resizes the window and waits until its renderer has seen the new size.
  bool resize(platform::Host& host, int w, int h) {
    SDL_SetWindowSize(video_->window(), w, h);
    const Uint64 until = SDL_GetTicks64() + 3000;
    while (SDL_GetTicks64() < until) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) host.handle(e);
      if (video_->pixelWidth() == w && video_->pixelHeight() == h) return true;
      SDL_Delay(5);
    }
    return false;
  }

  // A left click at window position (x, y), as the window system sends it.
  void click(platform::Host& host, int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = SDL_GetWindowID(video_->window());
      e.button.which = 0;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) host.handle(e);
  }

  std::unique_ptr<XServer> server_;
  std::optional<platform::Video> video_;
};

TEST_P(LetterboxedPress, LandsOnTheButtonUnderIt) {
  const WindowSize size = GetParam();
  Game g;
  g.toTitle();
  platform::Renderer renderer(video_->renderer(), {}, {});
  platform::Host host(*video_, renderer, g.session().runtime());
  rt::Stage& stage = g.session().runtime().stage();
  ASSERT_EQ(stage.fullScreenWidth, 1280);  // the picture: the window's first size
  ASSERT_EQ(stage.fullScreenHeight, 810);
  ASSERT_TRUE(resize(host, size.w, size.h)) << "the window did not take the size";
  EXPECT_EQ(stage.fullScreenWidth, 1280);  // later sizes do not resize the stage
  EXPECT_EQ(stage.fullScreenHeight, 810);

  // Where the picture sits in the window: scaled uniformly and centred.
  const double k = std::min(size.w / 1280.0, size.h / 810.0);
  const double ox = (size.w - 1280 * k) / 2, oy = (size.h - 810 * k) / 2;
  auto toWindow = [&](rt::Point p) {
    return rt::Point{ox + p.x * k, oy + p.y * k};
  };

  // A press in a black bar (or at the picture's edge when there is none) is
  // on no button: the title stays.
  click(host, int(ox / 2), int(oy / 2));
  EXPECT_EQ(g.get("main:label"), "\"start\"");

  rt::DisplayObject* play = findNamed(stage, "play_btn");
  ASSERT_NE(play, nullptr);
  const rt::Rect b = play->boundsIn(nullptr);
  const rt::Point centre = toWindow({b.x + b.w / 2, b.y + b.h / 2});
  click(host, int(std::lround(centre.x)), int(std::lround(centre.y)));
  // The pointer is back in picture pixels, within the rounding of one window pixel.
  EXPECT_NEAR(stage.pointer().x, b.x + b.w / 2, 1.5 / k + 1);
  EXPECT_NEAR(stage.pointer().y, b.y + b.h / 2, 1.5 / k + 1);
  EXPECT_EQ(g.get("main:label"), "\"Mode_page\"");
}

TEST_P(LetterboxedPress, ThePictureIsShownWholeWithBlackBars) {
  const WindowSize size = GetParam();
  rt::Runtime runtime;
  platform::Renderer renderer(video_->renderer(), {}, {});
  platform::Host host(*video_, renderer, runtime);
  // The whole picture in red, with a white square in each corner.
  runtime.stage().addChild(std::make_shared<rt::Fill>(1280, 810, 0xFFFF0000));
  for (auto [x, y] : {std::pair{0, 0}, {1270, 0}, {0, 800}, {1270, 800}}) {
    auto corner = std::make_shared<rt::Fill>(10, 10, 0xFFFFFFFF);
    corner->x = x;
    corner->y = y;
    runtime.stage().addChild(corner);
  }
  ASSERT_TRUE(resize(host, size.w, size.h)) << "the window did not take the size";
  renderer.draw(runtime.stage());

  // The frame as the window holds it, in window pixels.
  SDL_Renderer* r = video_->renderer();
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(r, &lw, &lh);
  EXPECT_EQ(lw, 1280);
  EXPECT_EQ(lh, 810);
  SDL_RenderSetLogicalSize(r, 0, 0);
  std::vector<Uint32> px(std::size_t(size.w) * size.h);
  ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), size.w * 4), 0)
      << SDL_GetError();
  SDL_RenderSetLogicalSize(r, lw, lh);
  auto at = [&](double x, double y) {
    const int ix = std::clamp(int(x), 0, size.w - 1), iy = std::clamp(int(y), 0, size.h - 1);
    return px[std::size_t(iy) * size.w + ix] & 0xFFFFFF;
  };
  const double k = std::min(size.w / 1280.0, size.h / 810.0);
  const double ox = (size.w - 1280 * k) / 2, oy = (size.h - 810 * k) / 2;
  EXPECT_EQ(at(size.w / 2.0, size.h / 2.0), 0xFF0000u);
  // Each corner of the picture is inside the window: nothing is cut off.
  for (auto [cx, cy] : {std::pair{5.0, 5.0}, {1275.0, 5.0}, {5.0, 805.0}, {1275.0, 805.0}})
    EXPECT_EQ(at(ox + cx * k, oy + cy * k), 0xFFFFFFu)
        << "the corner square at " << cx << "," << cy << " of the picture is not shown";
  // The bars, where there are any, are black.
  if (ox >= 4) {
    EXPECT_EQ(at(ox / 2, size.h / 2.0), 0u);
    EXPECT_EQ(at(size.w - ox / 2, size.h / 2.0), 0u);
  }
  if (oy >= 4) {
    EXPECT_EQ(at(size.w / 2.0, oy / 2), 0u);
    EXPECT_EQ(at(size.w / 2.0, size.h - oy / 2), 0u);
  }
}

// The sizes a player drags the window to: narrower, taller, smaller, the
// minimum, and wider than the picture.
INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxedPress,
                         testing::Values(WindowSize{900, 800}, WindowSize{1000, 633},
                                         WindowSize{640, 405}, WindowSize{480, 304},
                                         WindowSize{1900, 700}));

}  // namespace
