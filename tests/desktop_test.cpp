// The game as a desktop window: keys through the host's event path, and
// presses on a window of another size than the picture landing on the button
// under them (letterboxed), in a real window on a private X server; the game
// binary in such a window ended from outside; the leak checker's suppressions;
// how the window's renderer is chosen, and what a machine without a GPU pays.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "game_fixture.h"
#include "main/bot.h"
#include "main/console.h"
#include "main/front_end.h"
#include "main/session.h"
#include "platform/host/assets.h"
#include "platform/host/host.h"
#include "platform/host/process_end.h"
#include "platform/host/video.h"
#include "platform/render/raster_workers.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"
#include "x_client.h"

// (Last: Xlib's macros, None and Bool among them, would clash with the above.)
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

namespace {

namespace fs = std::filesystem;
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

// A phone's screen to the host: 844 x 390 points at 3 pixels a point (the
// surface stands in for the drawable), whose size can change later.
class PhoneScreen : public platform::Offscreen {
 public:
  PhoneScreen() : Offscreen(2532, 1170) {}
  double pixelsPerPoint() const override { return 3; }
  int pixelWidth() const override { return w; }
  int pixelHeight() const override { return h; }
  int w = 2532, h = 1170;
};

// A finger (touch) or the mouse pressed and lifted at picture pixel (x, y).
void tapAt(platform::Host& host, bool finger, double x, double y) {
  for (bool down : {true, false}) {
    SDL_Event e{};
    if (finger) {
      e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 7;
      e.tfinger.x = float(x / 2532);
      e.tfinger.y = float(y / 1170);
    } else {
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(x);
      e.button.y = int(y);
    }
    host.handle(e);
  }
}

// The HUD's buttons take a finger's presses over 44 points of the display
// about their art (132 pixels at 3 a point), a mouse's on the art alone, and
// neighbours split the space between them; a letterboxed picture keeps the
// 44 points of the screen.
TEST(FingerTargets, TheHudsButtonsTakeAFingersPressesOver44PointsOfTheScreen) {
  Game g;
  g.toPlay(1);
  rt::Runtime& runtime = g.session().runtime();
  rt::Stage& stage = runtime.stage();
  PhoneScreen screen;
  platform::Renderer renderer(screen.renderer(), {}, {});
  platform::Host host(screen, renderer, runtime);
  host.drawFrames = false;
  EXPECT_DOUBLE_EQ(stage.touchTargetSize, 132);
  rt::DisplayObject* pause = findNamed(stage, "pause_mc");
  ASSERT_NE(pause, nullptr);
  const rt::Rect art = pause->boundsIn(nullptr);  // 64 x 64 units: 127 x 92 pixels
  ASSERT_LT(art.h, 132);
  const double midX = art.x + art.w / 2, below = art.y + art.h + 15;  // 5 points under it

  tapAt(host, false, midX, below);
  EXPECT_EQ(g.get("level.pauseVar"), "false") << "a mouse pressed off the art";
  tapAt(host, true, midX, below);
  EXPECT_EQ(g.get("level.pauseVar"), "true") << "a finger 5 points under the art";
  g.run("click pauseBg_mc.pause_btngea");
  ASSERT_EQ(g.get("level.pauseVar"), "false");

  // The window made half as wide: the picture is shown at half size, and 44
  // points of the screen are twice as many of its pixels. The squares of mute
  // and pause now overlap: in the 10 units between their arts each takes the
  // side nearer its middle.
  screen.w = 1266;
  ASSERT_TRUE(host.frame());
  EXPECT_DOUBLE_EQ(stage.touchTargetSize, 264);
  const double scaleX = 2532.0 / 1280;
  tapAt(host, true, 1203 * scaleX, below);
  EXPECT_EQ(g.get("main.mv") + g.get("level.pauseVar"), "truefalse");
  tapAt(host, true, 1207 * scaleX, below);
  EXPECT_EQ(g.get("main.mv") + g.get("level.pauseVar"), "truetrue");
}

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
    if (used_) unsetenv("DISPLAY");
    stop();
  }
  // Ends the server (its clients lose their connection).
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  const std::string& display() const { return display_; }
  // Points DISPLAY at this server (until it ends); false when it did not start.
  bool use() {
    if (display_.empty()) return false;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return used_ = true;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
  bool used_ = false;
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
    if (!server_->use()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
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

// A window session played by the monkey for a few dozen events, on the wall
// clock with real frames, the preloader's loading as measured and the
// window's first size, recorded; the record replayed headless agrees with
// every checkpoint and ends on the digest the window printed.
TEST(WindowRecord, ReplaysHeadlessToTheWindowsDigest) {
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
  const std::string dir = testing_game::freshDir("window-record").string();
  // The game binary with `env` words before it; its status and standard output.
  auto run = [&dir](const std::string& env, const std::string& args) {
    const std::string cmd = env + " SDL_AUDIODRIVER=dummy " + std::string(SK_GAME_BINARY) + " " +
                            args + " >" + dir + "/out 2>" + dir + "/err";
    const int raw = std::system(cmd.c_str());
    std::ifstream f(dir + "/out");
    std::string out(std::istreambuf_iterator<char>(f), {});
    return std::pair<int, std::string>(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out);
  };
  // (SDL's software renderer straight into the window: no OpenGL, whose
  // driver keeps memory that the leak checker of a sanitizer build reports.)
  const auto [status, window] = run(
      "DISPLAY=" + server.display() + " SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0",
      "--window 1280x810 --monkey 11:40 --data-dir " + dir + "/window --record " + dir +
          "/session.rec");
  std::ifstream err(dir + "/err");
  ASSERT_EQ(status, 0) << window << std::string(std::istreambuf_iterator<char>(err), {});
  ASSERT_EQ(window.rfind("{\"digest\":\"", 0), 0u) << window;
  std::ifstream f(dir + "/session.rec");
  const std::string record(std::istreambuf_iterator<char>(f), {});
  for (const char* line : {"\nresize 1280 810\n", "\nloading 0\n", "\nseed 11\n", "\npressat "})
    EXPECT_NE(record.find(line), std::string::npos) << line;
  const auto [replayed, headless] =
      run("", "--script " + dir + "/session.rec --data-dir " + dir + "/headless");
  EXPECT_EQ(replayed, 0) << headless;
  EXPECT_EQ(headless, window);
  std::filesystem::remove_all(dir);
}

// The sizes a player drags the window to: narrower, taller, smaller, the
// minimum, and wider than the picture.
INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxedPress,
                         testing::Values(WindowSize{900, 800}, WindowSize{1000, 633},
                                         WindowSize{640, 405}, WindowSize{480, 304},
                                         WindowSize{1900, 700}));

// ---------------------------------------------------------------- ends

// The game binary in a window on a private X server, ended from outside once
// it has drawn: every end saves first (the record then holds the scores and
// play times, written only by a save) and ends with its own status. Under the
// sanitizers the statuses also say that the leak checker found nothing of
// ours: the run is given no suppressions file, so the libraries' own leaks
// must be suppressed by the build (the window's OpenGL probe, and librsvg's
// on the row whose icon declares an entity loop). The rows "at rest" end it
// once the title stands still and the loop sleeps (its frame log has had no
// line for two seconds, so nothing there polls): only the end itself can
// wake it.
enum class How { Signal, ServerGone, WindowClosed };

struct EndCase {
  const char* what;
  How how;
  int sig;          // for How::Signal
  int status;       // the exit status expected
  bool loopingIcon; // the game's icon an SVG whose entities loop
  bool atRest = false;  // ended while the loop sleeps at the title
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class WindowedEnd : public testing::TestWithParam<EndCase> {};

constexpr const char* kLoopingSvg =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n"
    "<!ENTITY a \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
    "<!ENTITY b \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
    "<!ENTITY c \"&a;\">\n]>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><text>&a;</text></svg>\n";

TEST_P(WindowedEnd, SavesFirstAndEndsWithItsStatus) {
  namespace fs = std::filesystem;
  const EndCase c = GetParam();
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
  const fs::path base = testing_game::freshDir("end");
  std::vector<std::string> env = {"DISPLAY=" + server.display(), "HOME=" + base.string(),
                                  "XDG_CACHE_HOME=" + (base / "cache").string(),
                                  "SDL_AUDIODRIVER=dummy",
                                  "SK_FRAME_LOG=" + (base / "frames.log").string()};
  if (c.loopingIcon) {
    fs::create_directories(base / "assets");
    fs::create_directory_symlink(SK_ART_DIR, base / "assets/art");
    fs::create_directory_symlink(SK_FONT_DIR, base / "assets/fonts");
    std::ofstream(base / "assets/icon.svg") << kLoopingSvg;
    env.push_back("STOLEN_KISSES_ASSETS=" + (base / "assets").string());
  }
  testing_child::Child game(
      {SK_GAME_BINARY, "--window", "800x600", "--data-dir", (base / "data").string()},
      testing_child::environmentWithout({"WAYLAND_DISPLAY", "LSAN_OPTIONS", "XDG_DATA_HOME",
                                         "STOLEN_KISSES_ASSETS"},
                                        env),
      base / "out", base / "err");
  ASSERT_TRUE(game.started());
  testing_x::XClient x(server.display());
  ASSERT_TRUE(x.connected());
  unsigned long window = 0;
  ASSERT_TRUE(testing_child::waitFor(
      [&] { return x.showsSomething(window = x.windowOf(game.pid())); }, 90))
      << "the game drew nothing: " << testing_child::slurp(base / "err");
  if (c.atRest) {
    // The log grows by a line an iteration: two seconds without one.
    std::uintmax_t size = 0;
    int still = 0;
    ASSERT_TRUE(testing_child::waitFor(
        [&] {
          std::error_code ec;
          const std::uintmax_t now = fs::file_size(base / "frames.log", ec);
          still = now == size && now > 0 ? still + 1 : 0;
          size = now;
          return still >= 100;  // checked every 20 ms
        },
        90))
        << "the loop never rested at the title";
  }

  switch (c.how) {
    case How::Signal: game.signal(c.sig); break;
    case How::ServerGone:
      x.disconnect();
      server.stop();
      break;
    case How::WindowClosed: x.askToClose(window); break;
  }
  const std::optional<testing_child::Ended> end = game.wait(60);
  ASSERT_TRUE(end.has_value()) << "the game did not end";
  const std::string err = testing_child::slurp(base / "err");
  EXPECT_EQ(end->signal, 0) << *end;
  EXPECT_EQ(end->status, c.status) << *end << "\n" << err;

  std::ostringstream diag;
  auto store = platform::Store::open(base / "data", game::kStoreName, diag);
  EXPECT_TRUE(store->has("levelScore") && store->has("tcount")) << "nothing was saved\n" << err;
  if (!HasFailure()) fs::remove_all(base); else std::cerr << "KEPT " << base << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowedEnd,
    testing::Values(
        EndCase{"SIGTERM", How::Signal, SIGTERM, 128 + SIGTERM, false},
        EndCase{"SIGINT, Ctrl+C in its terminal", How::Signal, SIGINT, 128 + SIGINT, false},
        EndCase{"SIGHUP, its terminal closed", How::Signal, SIGHUP, 128 + SIGHUP, false},
        EndCase{"the X server goes away", How::ServerGone, 0, 3, false},
        EndCase{"the window system closes the window", How::WindowClosed, 0, 0, false},
        EndCase{"closed, with an icon whose entities loop", How::WindowClosed, 0, 0, true},
        EndCase{"SIGTERM at rest", How::Signal, SIGTERM, 128 + SIGTERM, false, true},
        EndCase{"the X server goes away at rest", How::ServerGone, 0, 3, false, true},
        EndCase{"the window system closes the window at rest", How::WindowClosed, 0, 0, false,
                true}));

// The lost display met first on a worker that wakes the loop, which then
// holds SDL's wake-up lock (and once held the workers' own) for good, while
// the game's thread goes on to its next frame and its wait for the frame
// after: the save still runs, and soon. The break is made for one connection
// alone, SDL's second one that carries the wake-ups: its peer becomes a
// socket of the test's, full and never read, so that the next wake-up waits
// in Xlib's write (holding those locks) until the test breaks that peer. The
// game's own connection stays whole, so the game's thread never meets the
// break itself. The peer is closed (the worker reads the end of the stream),
// or it takes what was written and reads no more (the write itself fails, as
// when a dying server had still sent something: no SIGPIPE may end the game).
enum class Break { Closed, StopsReading };

struct BreakCase {
  const char* what;
  Break how;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.what; }

[[noreturn]] void fail(const char* why) {
  std::cerr << why << "\n";
  _exit(97);
}

[[noreturn]] void playWhileTheWakeUpsBreak(Break how, const fs::path& saved,
                                           const fs::path& svg) {
  platform::WindowOptions o;
  o.fullscreen = false;
  o.width = 640;
  o.height = 405;
  o.software = true;
  platform::Video video(o);
  rt::Runtime runtime;
  platform::Renderer renderer(video.renderer(), {}, {});
  platform::Host host(video, renderer, runtime);
  const platform::SaveOnDisplayLost saveOnLost([&] { std::ofstream(saved) << "saved\n"; });

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(video.window(), &info) || info.subsystem != SDL_SYSWM_X11)
    fail("the window is not on X11");
  const int windowFd = ConnectionNumber(info.info.x11.display);
  int wakeFd = -1;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_un peer{};
    socklen_t len = sizeof peer;
    if (fd == windowFd || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
        peer.sun_family != AF_UNIX)
      continue;
    // (An abstract name starts with a NUL.)
    const std::size_t n =
        len > offsetof(sockaddr_un, sun_path) ? len - offsetof(sockaddr_un, sun_path) : 0;
    if (std::string(peer.sun_path, n).find(".X11-unix/X") != std::string::npos) wakeFd = fd;
  }
  if (wakeFd < 0) fail("SDL keeps no second connection to the X server for its wake-ups");
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) fail("no socket pair");
  fcntl(pair[0], F_SETFL, O_NONBLOCK);
  const std::string chunk(4096, '\0');
  while (write(pair[0], chunk.data(), chunk.size()) > 0) {
  }
  if (dup2(pair[0], wakeFd) < 0) fail("dup2");
  close(pair[0]);
  std::thread([how, peer = pair[1]] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (how == Break::Closed) {
      close(peer);
      return;
    }
    fcntl(peer, F_SETFL, O_NONBLOCK);
    char sink[4096];
    while (read(peer, sink, sizeof sink) > 0) {
    }
    shutdown(peer, SHUT_RD);
  }).detach();

  // The loop as the game runs it, asking for a raster whenever none is out:
  // each one that is finished wakes the loop through SDL.
  platform::RasterWorkers workers(1);
  const Uint64 until = SDL_GetTicks64() + 20000;
  while (SDL_GetTicks64() < until && host.frame()) {
    saveOnLost.endIfLost();
    workers.takeFinished();
    if (workers.outstanding() == 0) workers.request("dot", svg, 8, 8, true);
  }
  fail("the game went on without its display");
}

class DisplayLost : public testing::TestWithParam<BreakCase> {};

TEST_P(DisplayLost, MetFirstByAWorkerWakingTheLoopTheGameStillSaves) {
  XServer server;
  if (!server.use()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
  const fs::path base = testing_game::freshDir("lost");
  const fs::path saved = base / "saved", svg = base / "dot.svg";
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                        "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>\n";
  GTEST_FLAG_SET(death_test_style, "fast");
  const Uint64 start = SDL_GetTicks64();
  EXPECT_EXIT(playWhileTheWakeUpsBreak(GetParam().how, saved, svg),
              testing::ExitedWithCode(platform::kDisplayLostStatus), "display was lost");
  EXPECT_TRUE(fs::exists(saved)) << "nothing was saved";
  // Not the worker's last resort, 10 s on.
  EXPECT_LT(SDL_GetTicks64() - start, 8000u);
  if (!HasFailure()) fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayLost,
    testing::Values(BreakCase{"the server's end closed", Break::Closed},
                    BreakCase{"the server's end reads no more", Break::StopsReading}));

#ifdef SK_LEAK_PROBE
// The suppressions are narrow: the libraries' own leak (the looping entities)
// passes, a handle that our code loses through the same libraries fails. The
// probe records whole stacks, so a suppression naming a library the handle's
// stack runs through (librsvg, GLib) would hide that loss.
TEST(LeakChecker, IgnoresTheLibrariesOwnLeaksAndReportsOurs) {
  namespace fs = std::filesystem;
  const fs::path base = testing_game::freshDir("leak");
  std::ofstream(base / "looping.svg") << kLoopingSvg;
  const std::vector<std::string> env = testing_child::environmentWithout(
      {"LSAN_OPTIONS"}, {"ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0",
                         "G_SLICE=always-malloc"});  // each GObject a block of its own
  struct Row {
    const char* what;
    bool losesOne;
  };
  for (const Row& row : {Row{"the libraries' own leak", false}, Row{"and one of ours", true}}) {
    std::vector<std::string> args = {SK_LEAK_PROBE, (base / "looping.svg").string()};
    if (row.losesOne) args.push_back(std::string(SK_ART_DIR) + "/ui_btn_play.svg");
    testing_child::Child probe(args, env, base / "out", base / "err");
    const std::optional<testing_child::Ended> end = probe.wait(60);
    ASSERT_TRUE(end.has_value()) << row.what;
    const std::string report = testing_child::slurp(base / "err");
    EXPECT_EQ(end->signal, 0) << row.what;
    EXPECT_EQ(end->status != 0, row.losesOne) << row.what << ": " << *end << "\n" << report;
    EXPECT_EQ(report.find("rsvg_handle_new_from_file") != std::string::npos, row.losesOne)
        << row.what << "\n" << report;
    EXPECT_EQ(report.find("xmlParseEntity"), std::string::npos) << row.what << "\n" << report;
  }
  fs::remove_all(base);
}
#endif

}  // namespace

namespace {

// ------------------------------------------------- mirrored items, letterboxed

// Mesa keeps some memory of its OpenGL driver for the life of the process and
// lets go of it only by unloading the driver at exit, which the leak checker
// then counts as leaked. Kept loaded, that memory stays reachable.
void keepGlDriverLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/dri/") != std::string::npos)
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// A 20 x 20 artwork in four coloured quadrants: red | green over blue | white,
// so that every flip and turn of it shows.
const char* kQuadrantArt =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<rect x="0" y="0" width="10" height="10" fill="#ff0000"/>
<rect x="10" y="0" width="10" height="10" fill="#00ff00"/>
<rect x="0" y="10" width="10" height="10" fill="#0000ff"/>
<rect x="10" y="10" width="10" height="10" fill="#ffffff"/>
</svg>)";

// Plain, mirrored, upside-down, turned and mirrored-and-turned copies of the
// quadrant art (one mirrored in a scaled parent, one with a glow) on a grey
// picture of the game's 1280 x 810.
void buildMirrorScene(rt::Stage& stage) {
  stage.resize(1280, 810);
  stage.addChild(std::make_shared<rt::Fill>(1280, 810, 0xFF707070));
  struct Copy {
    double x, y, scaleX, scaleY, rotation;
  };
  for (const Copy& c : {Copy{60, 60, 1, 1, 0}, Copy{420, 60, -1, 1, 0}, Copy{480, 380, 1, -1, 0},
                        Copy{300, 700, -1, -1, 0}, Copy{800, 120, -1, 1, 25},
                        Copy{1000, 300, 1, 1, 15}, Copy{760, 760, -1, 1, -90}}) {
    auto img = std::make_shared<rt::Image>("quad", 160, 160);
    img->x = c.x;
    img->y = c.y;
    img->scaleX = c.scaleX;
    img->scaleY = c.scaleY;
    img->rotation = c.rotation;
    stage.addChild(img);
  }
  auto parent = std::make_shared<rt::Clip>();
  parent->x = 1240;
  parent->y = 480;
  parent->scaleX = parent->scaleY = 1.5;
  auto inParent = std::make_shared<rt::Image>("quad", 100, 100);
  inParent->scaleX = -1;
  parent->addChild(inParent);
  stage.addChild(parent);
  auto glowing = std::make_shared<rt::Image>("quad", 120, 120);
  glowing->x = 1000;
  glowing->y = 560;
  glowing->scaleX = -1;
  glowing->filters.push_back(rt::GlowFilter{0xFFFFD23F, 6, 6, 4, 2});
  stage.addChild(glowing);
}

// Where SDL puts a 1280 x 810 picture in a w x h target: the uniform scale
// and the picture's rectangle, in target pixels (as SDL_RenderSetLogicalSize
// computes it).
struct Letterbox {
  double k;
  int x, y, w, h;
};
Letterbox letterbox(int w, int h) {
  const double want = 1280.0 / 810.0, real = double(w) / h;
  if (std::abs(float(want) - float(real)) < 0.0001f) return {w / 1280.0, 0, 0, w, h};
  if (want > real) {
    const double k = float(w) / 1280.0f;
    const int ph = int(std::floor(810 * float(k)));
    return {k, 0, (h - ph) / 2, w, ph};
  }
  const double k = float(h) / 810.0f;
  const int pw = int(std::floor(1280 * float(k)));
  return {k, (w - pw) / 2, 0, pw, h};
}

struct Picture {
  int w = 0, h = 0;
  std::vector<Uint32> px;  // 0xAARRGGBB
  Uint32 at(int x, int y) const {
    return px[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  }
};

// What the target shows, in its own pixels (the logical size set aside).
Picture readTarget(SDL_Renderer* r) {
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(r, &lw, &lh);
  SDL_RenderSetLogicalSize(r, 0, 0);
  Picture p;
  SDL_GetRendererOutputSize(r, &p.w, &p.h);
  p.px.resize(std::size_t(p.w) * p.h);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, p.px.data(), p.w * 4) != 0)
    ADD_FAILURE() << SDL_GetError();
  SDL_RenderSetLogicalSize(r, lw, lh);
  return p;
}

// How far `shown` is from `design` scaled into the letterbox `box` (bilinear;
// the bars black): the largest difference of a colour channel's average over
// an 8 x 8 block of the target, each block matched against the scaled picture
// moved by up to 2 pixels either way (resampling may put an edge a pixel or
// two off, a misplaced item is off by its whole size). `where` names the block.
int worstBlock(const Picture& shown, const Picture& design, const Letterbox& box,
               std::string& where) {
  const int w = shown.w, h = shown.h;
  auto channel = [](Uint32 p, int c) { return double((p >> (16 - 8 * c)) & 0xFF); };
  // Summed-area tables of the shown and of the expected picture, per channel.
  std::vector<double> sums[2][3];
  for (auto& pic : sums)
    for (auto& c : pic) c.assign(std::size_t(w + 1) * (h + 1), 0.0);
  auto cell = [w](int x, int y) { return std::size_t(y) * (w + 1) + x; };
  auto scaled = [&](int x, int y, int c) {  // the design picture at target pixel (x, y)
    if (x < box.x || y < box.y || x >= box.x + box.w || y >= box.y + box.h) return 0.0;
    const double u = (x + 0.5 - box.x) / box.k - 0.5, v = (y + 0.5 - box.y) / box.k - 0.5;
    const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto row = [&](int vy) {
      return channel(design.at(u0, vy), c) * (1 - fu) + channel(design.at(u0 + 1, vy), c) * fu;
    };
    return row(v0) * (1 - fv) + row(v0 + 1) * fv;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const double values[2] = {channel(shown.at(x, y), c), scaled(x, y, c)};
        for (int p = 0; p < 2; ++p)
          sums[p][c][cell(x + 1, y + 1)] = values[p] + sums[p][c][cell(x, y + 1)] +
                                           sums[p][c][cell(x + 1, y)] - sums[p][c][cell(x, y)];
      }
  auto blockSum = [&](int p, int c, int x, int y, int n) {
    const auto& t = sums[p][c];
    return t[cell(x + n, y + n)] - t[cell(x, y + n)] - t[cell(x + n, y)] + t[cell(x, y)];
  };
  constexpr int kBlock = 8, kSlack = 2;
  int worst = 0;
  for (int by = kSlack; by + kBlock + kSlack <= h; by += kBlock)
    for (int bx = kSlack; bx + kBlock + kSlack <= w; bx += kBlock) {
      double best = 1e9;
      int bestChannel = 0;
      for (int dy = -kSlack; dy <= kSlack; ++dy)
        for (int dx = -kSlack; dx <= kSlack; ++dx) {
          double d = 0;
          int dc = 0;
          for (int c = 0; c < 3; ++c) {
            const double e =
                std::abs(blockSum(0, c, bx, by, kBlock) - blockSum(1, c, bx + dx, by + dy, kBlock));
            if (e > d) d = e, dc = c;
          }
          if (d < best) best = d, bestChannel = dc;
        }
      const int diff = int(std::lround(best / (kBlock * kBlock)));
      if (diff > worst) {
        worst = diff;
        where = "block at " + std::to_string(bx) + "," + std::to_string(by) + " channel " +
                std::to_string(bestChannel) + ": " +
                std::to_string(int(blockSum(0, bestChannel, bx, by, kBlock) / 64)) + " shown, " +
                std::to_string(int(blockSum(1, bestChannel, bx, by, kBlock) / 64)) + " expected";
      }
    }
  return worst;
}

enum class Target { Offscreen, SoftwareWindow, AcceleratedWindow };

void PrintTo(Target t, std::ostream* os) {
  *os << (t == Target::Offscreen        ? "software renderer on a surface"
          : t == Target::SoftwareWindow ? "software renderer in a window"
                                        : "accelerated renderer in a window");
}

class MirroredLetterboxed : public testing::TestWithParam<Target> {};

// The window sizes a player drags to, odd ones among them: a mirrored or
// turned item stays where the scaled picture has it, on every renderer.
TEST_P(MirroredLetterboxed, ItemsLandWhereTheScaledPictureHasThem) {
  const fs::path art = testing_game::freshDir("mirror");
  const std::unique_ptr<const fs::path, void (*)(const fs::path*)> removed(
      &art, [](const fs::path* p) { fs::remove_all(*p); });
  { std::ofstream(art / "quad.svg") << kQuadrantArt; }
  rt::Runtime runtime;
  buildMirrorScene(runtime.stage());

  Picture design;
  {
    platform::Offscreen off(1280, 810);
    platform::Renderer renderer(off.renderer(), art, {});
    renderer.draw(runtime.stage());
    design = readTarget(off.renderer());
  }

  const Target target = GetParam();
  std::unique_ptr<XServer> server;
  std::optional<platform::Video> video;
  if (target != Target::Offscreen) {
    server = std::make_unique<XServer>();
    if (!server->use()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
    platform::WindowOptions o;
    o.fullscreen = false;
    o.software = target == Target::SoftwareWindow;
    // The accelerated renderer even where it rasterises on the CPU (llvmpipe).
    if (!o.software) setenv("SDL_RENDER_DRIVER", "opengl", 1);
    try {
      video.emplace(o);
    } catch (const std::exception& e) {
      unsetenv("SDL_RENDER_DRIVER");
      GTEST_SKIP() << e.what();
    }
    unsetenv("SDL_RENDER_DRIVER");
    keepGlDriverLoaded();
    if (!o.software && !video->accelerated()) GTEST_SKIP() << "no accelerated renderer here";
  }

  const std::vector<std::pair<int, int>> sizes = {{1500, 500}, {1001, 333}, {700, 900},
                                                  {1280, 810}, {640, 405},  {800, 506},
                                                  {480, 304},  {1203, 811}, {1900, 1000}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::optional<platform::Offscreen> off;
    SDL_Renderer* r = nullptr;
    if (target == Target::Offscreen) {
      off.emplace(w, h);
      r = off->renderer();
      SDL_RenderSetLogicalSize(r, 1280, 810);  // as the host letterboxes a window
    } else {
      r = video->renderer();
      SDL_RenderSetLogicalSize(r, 1280, 810);
      SDL_SetWindowSize(video->window(), w, h);
      const Uint64 until = SDL_GetTicks64() + 3000;
      while ((video->pixelWidth() != w || video->pixelHeight() != h) && SDL_GetTicks64() < until) {
        SDL_PumpEvents();
        SDL_Delay(5);
      }
      ASSERT_EQ(video->pixelWidth(), w) << "the window did not take the size";
      ASSERT_EQ(video->pixelHeight(), h);
    }
    platform::Renderer renderer(r, art, {});
    renderer.draw(runtime.stage());
    // (An OpenGL back buffer takes the window's new size when it is presented.)
    renderer.present();
    renderer.draw(runtime.stage());
    const Picture shown = readTarget(r);
    ASSERT_EQ(shown.w, w);
    std::string where;
    // Fixed, the worst block (a glow's soft edge) is some 30 levels off; a
    // mirrored item misplaced by the bars' offset puts whole blocks 200 off.
    EXPECT_LE(worstBlock(shown, design, letterbox(w, h), where), 40) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, MirroredLetterboxed,
                         testing::Values(Target::Offscreen, Target::SoftwareWindow,
                                         Target::AcceleratedWindow));

}  // namespace

namespace {

// ------------------------------------------------------- the smallest window

// The minimum size the window tells the window manager (WM_NORMAL_HINTS), or
// 0 x 0 when it tells none.
std::pair<int, int> hintedMinimum(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {-1, -1};
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(info.info.x11.display, info.info.x11.window, &hints, &supplied) ||
      !(hints.flags & PMinSize))
    return {0, 0};
  return {hints.min_width, hints.min_height};
}

struct MinimumCase {
  const char* what;
  bool fullscreen;  // started full screen, then switched to a window
  bool software;    // no accelerated renderer tried first
  bool opengl;      // the OpenGL renderer asked for (SDL_RENDER_DRIVER), in software or not
};

void PrintTo(const MinimumCase& c, std::ostream* os) { *os << c.what; }

class WindowMinimum : public testing::TestWithParam<MinimumCase> {};

// Whichever way the window came to be, the window manager is told that it
// cannot be made smaller than the smallest picture.
TEST_P(WindowMinimum, IsToldToTheWindowManager) {
  const MinimumCase c = GetParam();
  XServer server;
  if (!server.use()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
  {
    platform::WindowOptions o;
    o.fullscreen = c.fullscreen;
    o.software = c.software;
    if (c.opengl) setenv("SDL_RENDER_DRIVER", "opengl", 1);
    std::optional<platform::Video> video;
    try {
      video.emplace(o);
    } catch (const platform::NoDisplay& e) {
      unsetenv("SDL_RENDER_DRIVER");
      GTEST_SKIP() << e.what();
    }
    unsetenv("SDL_RENDER_DRIVER");
    keepGlDriverLoaded();  // (tried first where a GPU may be, or when asked for)
    if (c.fullscreen) {
      video->setFullscreen(false);
      SDL_PumpEvents();
    }
    EXPECT_EQ(hintedMinimum(video->window()),
              (std::pair{platform::kMinWindowWidth, platform::kMinWindowHeight}));
    // A size asked for below it is raised to it.
    SDL_SetWindowSize(video->window(), 300, 200);
    int w = 0, h = 0;
    SDL_GetWindowSize(video->window(), &w, &h);
    EXPECT_EQ(w, platform::kMinWindowWidth);
    EXPECT_EQ(h, platform::kMinWindowHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WindowMinimum,
    testing::Values(MinimumCase{"a window", false, false, false},
                    MinimumCase{"a window on the software renderer", false, true, false},
                    MinimumCase{"a window on the OpenGL renderer", false, false, true},
                    MinimumCase{"full screen, then a window", true, false, false}));

}  // namespace

namespace {

// ------------------------------------------------ a short panel, slow art

// The level-complete panel shows for three seconds and goes by itself. On a
// machine that makes art slowly (each raster 5 s), the player still sees it:
// its art was made while it waited above the screen, so the renderer need not
// hold the old picture while the panel comes and goes. The game's timing is
// the same as without a window.
TEST(SlowArt, TheLevelCompletePanelIsSeenThoughRastersAreSlow) {
  const platform::AssetPaths assets = platform::findAssets();
  Game g;
  g.toPlay(1);
  for (int stage = 1; stage <= 3; ++stage)
    g.run(
        "set level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease\n"
        "wait 1200\nclick level_pan.next_btn\nwait 300");
  ASSERT_EQ(g.number("level.levels"), 4);
  rt::Runtime& runtime = g.session().runtime();
  platform::Offscreen window(1280, 810);
  platform::Renderer renderer(window.renderer(), assets.art, assets.fonts);
  platform::Host host(window, renderer, runtime);
  // The fourth stage in play, the couple kissing, the meter two thirds full:
  // its art made.
  g.run("set level.loaderFrame 60\npress char_mc");
  int settled = 0;
  for (const Uint64 until = SDL_GetTicks64() + 30000; settled < 10 && SDL_GetTicks64() < until;) {
    ASSERT_TRUE(host.frame());
    settled = renderer.drawCalls() > 0 && renderer.rastersPending() == 0 ? settled + 1 : 0;
  }
  ASSERT_EQ(settled, 10) << "the stage's art was not made";
  g.run("release");

  renderer.setRasterDelay(5000);
  g.run("set level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease");
  const rt::Time won = runtime.clock().now();
  rt::DisplayObject* panel = findNamed(runtime.stage(), "stage_mc");
  ASSERT_NE(panel, nullptr);
  // Pictures drawn with all of the panel in view (one is enough: it then
  // stays up while the panel stands still).
  int whole = 0;
  std::uint64_t calls = renderer.drawCalls();
  while (g.get("main:label") == "\"gamepage\"" && rt::toMs(runtime.clock().now() - won) < 6000) {
    ASSERT_TRUE(host.frame());
    if (renderer.drawCalls() == calls) continue;
    calls = renderer.drawCalls();
    const rt::Rect b = panel->boundsIn(nullptr);
    whole += b.y >= 0 && b.y + b.h <= 810;
  }
  EXPECT_GT(whole, 0) << "the panel came and went unseen";
  // The game did not wait for art: it left 4.1 s after the full meter (within
  // the host's longest step).
  EXPECT_EQ(g.get("main:label"), "\"select_page\"");
  const double leftMs = rt::toMs(runtime.clock().now() - won);
  EXPECT_GE(leftMs, 4100);
  EXPECT_LE(leftMs, 4100 + host.maxStepMs);
}

// ------------------------------------------------ a level at the press

// While a select screen stands, its levels' scenery is made and kept packed
// (a small share of the texture budget); a press on a level's button then
// shows the level's first frame at once, though every raster from then on
// takes 5 s. With the mouse resting on the button first, the scenery is a
// texture before the press. The game's clock is held: the console moves it.
struct PressCase {
  int level;
  bool mouse;  // the mouse rests on the button before it presses (else a finger)
};
void PrintTo(const PressCase& c, std::ostream* os) {
  *os << "level " << c.level << (c.mouse ? ", the mouse on it first" : ", a finger");
}
class LevelAtThePress : public testing::TestWithParam<PressCase> {};

TEST_P(LevelAtThePress, ShowsTheLevelAtOnceThoughRastersAreSlow) {
  const PressCase c = GetParam();
  const std::filesystem::path dir = testing_game::freshDir("press");
  platform::Offscreen window(1280, 810);
  game::FrontEndOptions o;
  o.session.dataDir = dir;
  o.maxStepMs = 0;
  std::ostringstream diag, out;
  game::FrontEnd front(window, std::move(o), diag);
  front.host().throttle = false;
  game::Console console(front.session(), [&]() -> game::Session& { return front.relaunch(); }, out,
                        diag);
  std::vector<std::string> lines = game::intoLevel(c.level);
  const std::string press = lines.back();
  lines.pop_back();
  platform::Renderer& renderer = front.renderer();
  rt::Stage& stage = front.session().runtime().stage();
  auto frames = [&](const std::function<bool()>& done, int ms) {
    for (const Uint64 until = SDL_GetTicks64() + Uint64(ms); SDL_GetTicks64() < until && !done();) {
      ASSERT_TRUE(front.frame());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  // The preloader's art, then through the screens to the select.
  frames([&] { return front.firstArtMade(); }, 60000);
  ASSERT_TRUE(front.firstArtMade());
  for (const std::string& l : lines) console.line(l);
  ASSERT_FALSE(console.failed()) << out.str() << diag.str();
  int n = 0;  // (the select screen asks for its art in its first frames)
  frames([&] { return ++n > 5 && renderer.rastersPending() == 0; }, 60000);
  ASSERT_EQ(renderer.rastersPending(), 0u) << "the select screen's art was not made";
  const std::size_t screen = std::size_t(1280) * 810 * 4;
  EXPECT_GT(renderer.packedBytes(), 0u);
  EXPECT_LE(renderer.packedBytes(), screen);  // four scenes at a tenth of theirs or less
  EXPECT_LE(renderer.textureBytes(), 4 * screen);

  if (c.mouse) {
    rt::DisplayObject* button = findNamed(stage, press.substr(press.find(' ') + 1));
    ASSERT_NE(button, nullptr);
    const rt::Rect b = button->boundsIn(nullptr);
    stage.hoverLooks = true;
    stage.pointerMove(b.x + b.w / 2, b.y + b.h / 2);
    ASSERT_TRUE(front.frame());
    EXPECT_GT(renderer.unpackedCount(), 0u) << "the scenery was not made ahead";
  } else {
    stage.hoverLooks = false;
  }
  const std::size_t unpacked = renderer.unpackedCount();
  renderer.setRasterDelay(5000);
  const std::uint64_t calls = renderer.drawCalls();
  const Uint64 pressed = SDL_GetTicks64();
  console.line(press);
  ASSERT_EQ(console.failed(), false) << diag.str();
  frames([&] { return renderer.drawCalls() > calls; }, 4000);
  EXPECT_GT(renderer.drawCalls(), calls) << "the level's first frame waited for its art";
  // Its first frame unpacked the scenery, unless the mouse had it made.
  if (c.mouse)
    EXPECT_EQ(renderer.unpackedCount(), unpacked);
  else
    EXPECT_GT(renderer.unpackedCount(), unpacked);
  EXPECT_LT(SDL_GetTicks64() - pressed, 2000u);
  out.str("");
  console.line("get main:label");
  EXPECT_EQ(out.str(), "{\"main:label\":\"gamepage\"}\n");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelAtThePress,
                         testing::Values(PressCase{1, false}, PressCase{2, false},
                                         PressCase{3, false}, PressCase{4, false},
                                         PressCase{7, false}, PressCase{3, true}));

}  // namespace

namespace {

// ------------------------------------------ the renderer, and a machine without a GPU

std::vector<std::string> names(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

// What the machine and the probe say, and the renderer the window ends with.
struct RendererCase {
  const char* what;
  bool softwareAsked;  // WindowOptions::software
  const char* pinned;  // SDL_RENDER_DRIVER ("" unset)
  bool web;
  platform::DeviceNodes nodes;
  const char* glAnswer;  // the probed renderer's GL_RENDERER
  const char* sdlName;   // SDL's name for the accelerated renderer
  bool probed;           // OpenGL was loaded to ask
  bool accelerated;      // the renderer kept
};

void PrintTo(const RendererCase& c, std::ostream* os) { *os << c.what; }

const platform::DeviceNodes kNoGpu{true, names({"null", "tty", "fb0", "shm"}),
                                   names({"card0", "by-path"})};
const platform::DeviceNodes kNoDri{true, names({"null", "tty", "pts"}), {}};
const platform::DeviceNodes kRenderNode{true, names({"null", "dri"}),
                                        names({"card0", "renderD128"})};
const platform::DeviceNodes kNvidia{
    true, names({"null", "nvidiactl", "nvidia0", "nvidia-modeset"}), {}};
const platform::DeviceNodes kWsl{true, names({"null", "dxg"}), {}};
const platform::DeviceNodes kUnread{false, {}, {}};

constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

class RendererChoice : public testing::TestWithParam<RendererCase> {};

TEST_P(RendererChoice, FollowsTheMachineAndTheProbesAnswer) {
  const RendererCase& c = GetParam();
  const platform::RendererPlan plan =
      platform::planRenderer(c.softwareAsked, c.pinned, c.web, platform::mayRenderOnGpu(c.nodes));
  EXPECT_EQ(plan == platform::RendererPlan::Probe, c.probed);
  const bool accelerated =
      plan == platform::RendererPlan::Pinned ||
      (plan == platform::RendererPlan::Probe && platform::keepsAccelerated(c.sdlName, c.glAnswer));
  EXPECT_EQ(accelerated, c.accelerated);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RendererChoice,
    testing::Values(
        RendererCase{"no render node: software, OpenGL never loaded", false, "", false, kNoGpu,
                     kLlvmpipe, "opengl", false, false},
        RendererCase{"no /dev/dri at all", false, "", false, kNoDri, "", "opengl", false, false},
        RendererCase{"a render node and a GPU's OpenGL", false, "", false, kRenderNode,
                     "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "opengl", true, true},
        RendererCase{"an LLVM in a GPU's name is not llvmpipe", false, "", false, kRenderNode,
                     "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                     "opengl", true, true},
        RendererCase{"a render node, but llvmpipe (a VM without 3D, Xvfb)", false, "", false,
                     kRenderNode, kLlvmpipe, "opengl", true, false},
        RendererCase{"softpipe", false, "", false, kRenderNode, "softpipe", "opengl", true, false},
        RendererCase{"zink over lavapipe", false, "", false, kRenderNode,
                     "zink (llvmpipe (LLVM 15.0.6, 256 bits))", "opengl", true, false},
        RendererCase{"llvmpipe behind OpenGL ES", false, "", false, kRenderNode, kLlvmpipe,
                     "opengles2", true, false},
        RendererCase{"an answer that cannot be read keeps the renderer", false, "", false,
                     kRenderNode, "", "opengl", true, true},
        RendererCase{"NVIDIA's driver without DRM", false, "", false, kNvidia,
                     "NVIDIA GeForce GTX 1060/PCIe/SSE2", "opengl", true, true},
        RendererCase{"WSL's GPU", false, "", false, kWsl, "D3D12 (NVIDIA GeForce RTX 3060)",
                     "opengl", true, true},
        RendererCase{"an unreadable /dev is probed, as before: llvmpipe", false, "", false, kUnread,
                     kLlvmpipe, "opengl", true, false},
        RendererCase{"an unreadable /dev is probed, as before: a GPU", false, "", false, kUnread,
                     "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "opengl", true, true},
        RendererCase{"software asked for", true, "", false, kRenderNode,
                     "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "opengl", false, false},
        RendererCase{"SDL_RENDER_DRIVER=software", false, "Software", false, kRenderNode,
                     "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "opengl", false, false},
        RendererCase{"SDL_RENDER_DRIVER=opengl is kept, even as llvmpipe", false, "opengl", false,
                     kNoGpu, kLlvmpipe, "opengl", false, true},
        RendererCase{"a page keeps WebGL, even as llvmpipe", false, "", true, kUnread, kLlvmpipe,
                     "opengles2", false, true},
        RendererCase{"a page without WebGL", true, "", true, kUnread, "", "opengles2", false,
                     false}));

// The game binary started with the default renderer in a window on Xvfb, on a
// machine with no GPU device node (as CI's): it ends up on the software
// renderer without ever loading OpenGL, so it holds no more memory than one
// started on the software renderer (SDL_RENDER_DRIVER=software, presenting
// straight into the window). Loading Mesa and LLVM to probe costs some 60 MB.
// (Under AddressSanitizer only the libraries mapped are compared: its
// allocator's memory swings too far for the RSS to say anything.)
TEST(NoGpu, TheDefaultRendererIsSoftwareAtTheSoftwarePathsMemory) {
  if (platform::mayRenderOnGpu(platform::readDeviceNodes()))
    GTEST_SKIP() << "this machine has a GPU's device node: the window probes OpenGL here";
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
  const fs::path base = testing_game::freshDir("nogpu");
  struct Run {
    const char* what;
    std::vector<std::string> env;
    long rssKb = 0;
    std::string gl;  // the OpenGL libraries mapped into it
  };
  Run runs[] = {
      {"the default renderer", {}},
      {"the software renderer", {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}}};
  testing_x::XClient x(server.display());
  ASSERT_TRUE(x.connected());
  // One after the other (a window under another one shows nothing of its own).
  for (Run& r : runs) {
    const fs::path dir = base / (r.env.empty() ? "default" : "software");
    fs::create_directories(dir);
    std::vector<std::string> env = {"DISPLAY=" + server.display(), "HOME=" + dir.string(),
                                    "XDG_CACHE_HOME=" + (dir / "cache").string(),
                                    "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), r.env.begin(), r.env.end());
    testing_child::Child game(
        {SK_GAME_BINARY, "--window", "1280x800", "--data-dir", (dir / "data").string()},
        testing_child::environmentWithout(
            {"WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION",
             "SDL_VIDEODRIVER", "XDG_DATA_HOME", "STOLEN_KISSES_ASSETS"},
            env),
        dir / "out", dir / "err");
    ASSERT_TRUE(game.started()) << r.what;
    ASSERT_TRUE(
        testing_child::waitFor([&] { return x.showsSomething(x.windowOf(game.pid())); }, 90))
        << r.what << " drew nothing: " << testing_child::slurp(dir / "err");
    // Once the tune is made (its synthesis's buffers come and go): the least
    // over two seconds, so that neither run is caught in the middle of
    // freeing what it no longer needs.
    ASSERT_TRUE(testing_child::waitFor([&] { return fs::exists(dir / "data/tune.cache"); }, 90))
        << r.what << " made no tune";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string proc = "/proc/" + std::to_string(game.pid());
    for (int i = 0; i < 20; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      std::istringstream status(testing_child::slurp(proc + "/status"));
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) {
          const long kb = std::stol(line.substr(6));
          r.rssKb = r.rssKb ? std::min(r.rssKb, kb) : kb;
        }
    }
    std::istringstream maps(testing_child::slurp(proc + "/maps"));
    std::set<std::string> gl;
    for (std::string line; std::getline(maps, line);) {
      const std::string file = line.substr(line.rfind(' ') + 1);
      for (const char* part : {"libGL", "libEGL", "libLLVM", "/dri/"})
        if (file.find(part) != std::string::npos) gl.insert(file);
    }
    for (const std::string& file : gl) r.gl += file + " ";
    game.signal(SIGTERM);
    const std::optional<testing_child::Ended> end = game.wait(60);
    ASSERT_TRUE(end.has_value()) << r.what << " did not end";
    EXPECT_EQ(end->status, 128 + SIGTERM) << r.what << ": " << *end;
  }
  const Run &chosen = runs[0], &software = runs[1];
  EXPECT_EQ(chosen.gl, "") << "the default renderer loaded OpenGL";
  EXPECT_EQ(software.gl, "");
  ASSERT_GT(software.rssKb, 0);
#ifndef __SANITIZE_ADDRESS__  // (its allocator's quarantine swings by tens of MB)
  constexpr long kSlackKb = 20 * 1024;  // a screen's art more, at most
  EXPECT_LE(chosen.rssKb, software.rssKb + kSlackKb)
      << chosen.rssKb / 1024 << " MiB against " << software.rssKb / 1024 << " MiB";
#endif
  if (!HasFailure())
    fs::remove_all(base);
  else
    std::cerr << "KEPT " << base << "\n";
}

}  // namespace

namespace {

// ------------------------------------------------- the dirty path in play

// Play as a player meets it, on the software renderer: the loop's renderer
// redraws only where the picture changed, a twin redraws every changed frame
// whole. Each scene's first stage with its watchers walking and the couple
// idle, then kissing, then let go: every frame is the twin's picture, pixel
// for pixel, while a small part of it is redrawn.
class DirtyPlay : public testing::TestWithParam<int> {};

TEST_P(DirtyPlay, EveryFrameIsTheWholeRedrawsPicture) {
  const platform::AssetPaths assets = platform::findAssets();
  Game g;
  g.toPlay(GetParam(), true);
  rt::Stage& stage = g.session().runtime().stage();
  stage.resize(1280, 810);
  platform::Offscreen dirtyOff(1280, 810), wholeOff(1280, 810);
  platform::Renderer dirty(dirtyOff.renderer(), assets.art, assets.fonts);
  platform::Renderer whole(wholeOff.renderer(), assets.art, assets.fonts);
  dirty.setPartialRedraw(true);
  whole.setPartialRedraw(false);
  // A frame of each, once all of its art is there (a raster at a new size
  // comes a frame or more after it is asked for, a stand-in shown meanwhile).
  auto frame = [&] {
    for (platform::Renderer* r : {&dirty, &whole})
      for (const Uint64 until = SDL_GetTicks64() + 20000; SDL_GetTicks64() < until;) {
        const platform::Renderer::Frame f = r->update(stage);
        if (f == platform::Renderer::Frame::Drawn) r->present();
        if (f != platform::Renderer::Frame::Waiting && r->rastersPending() == 0) break;
        SDL_Delay(1);
      }
  };
  auto same = [&] {
    const SDL_Surface* a = dirtyOff.surface();
    const SDL_Surface* b = wholeOff.surface();
    return std::memcmp(a->pixels, b->pixels, std::size_t(a->pitch) * a->h) == 0;
  };
  frame();
  const std::uint64_t dirty0 = dirty.redrawnPixels(), whole0 = whole.redrawnPixels();
  int frames = 0;
  std::vector<int> differing;
  auto play = [&](int ticks) {
    for (int i = 0; i < ticks; ++i, ++frames) {
      g.run("ticks 1");
      frame();
      if (!same()) differing.push_back(frames);
    }
  };
  play(240);  // 8 s of the watchers walking
  g.run("press char_mc");
  play(120);  // 4 s of kissing
  g.run("release");
  play(45);
  EXPECT_TRUE(differing.empty()) << differing.size() << " of " << frames
                                 << " frames differ, the first is frame " << differing.front();
  const std::uint64_t dirtyPixels = dirty.redrawnPixels() - dirty0;
  const std::uint64_t wholePixels = whole.redrawnPixels() - whole0;
  EXPECT_GT(dirtyPixels, 0u);
  EXPECT_LT(dirtyPixels, wholePixels / 3);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DirtyPlay, testing::Values(1, 2, 3, 4),
                         [](const auto& p) { return "scene" + std::to_string(p.param); });

}  // namespace

namespace {

// What the X server shows of `window`: its pixels, 0xRRGGBB.
std::vector<Uint32> shownByServer(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  ::Display* d = info.info.x11.display;
  XSync(d, 0);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return {};
  XImage* image = XGetImage(d, info.info.x11.window, 0, 0, unsigned(a.width), unsigned(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<Uint32> px;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) px.push_back(Uint32(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return px;
}

// The same in two software windows side by side on one X server, one
// presenting only the rectangles it redrew, the other every changed frame
// whole: what the server shows of both is the same picture, frame after
// frame (the opaque art here in the window's own format).
TEST(DirtyWindow, ShowsWhatAWindowRedrawnWholeShows) {
  XServer server;
  if (!server.use()) GTEST_SKIP() << "no X server (Xvfb) to open a window on";
  const platform::AssetPaths assets = platform::findAssets();
  Game g;
  g.toPlay(1, true);
  rt::Stage& stage = g.session().runtime().stage();
  constexpr int kW = 900, kH = 570;  // (two side by side on the server's 1920 x 1080)
  stage.resize(kW, kH);
  platform::WindowOptions o;
  o.fullscreen = false;
  o.width = kW;
  o.height = kH;
  o.software = true;
  std::optional<platform::Video> windows[2];
  try {
    windows[0].emplace(o);
    windows[1].emplace(o);
  } catch (const std::exception& e) {
    GTEST_SKIP() << e.what();
  }
  std::optional<platform::Renderer> renderers[2];
  for (int i = 0; i < 2; ++i) {
    SDL_SetWindowPosition(windows[i]->window(), i * (kW + 40), 0);
    ASSERT_EQ(windows[i]->pixelWidth(), kW);
    renderers[i].emplace(windows[i]->renderer(), assets.art, assets.fonts);
    renderers[i]->setPartialRedraw(i == 0);
  }
  auto frame = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_WINDOWEVENT)
        for (auto& r : renderers) r->invalidate();
    for (auto& r : renderers)
      for (const Uint64 until = SDL_GetTicks64() + 20000; SDL_GetTicks64() < until;) {
        const platform::Renderer::Frame f = r->update(stage);
        if (f == platform::Renderer::Frame::Drawn) r->present();
        if (f != platform::Renderer::Frame::Waiting && r->rastersPending() == 0) break;
        SDL_Delay(1);
      }
  };
  for (int i = 0; i < 20; ++i) frame();  // (mapped, exposed, drawn)
  const std::uint64_t redrawn0 = renderers[0]->redrawnPixels();
  int differing = 0, first = -1;
  for (int n = 0; n < 150; ++n) {
    if (n == 90) g.run("press char_mc");
    g.run("ticks 1");
    frame();
    const auto a = shownByServer(windows[0]->window()), b = shownByServer(windows[1]->window());
    ASSERT_EQ(a.size(), std::size_t(kW) * kH);
    if (a != b && differing++ == 0) first = n;
  }
  EXPECT_EQ(differing, 0) << "the first is frame " << first;
  EXPECT_LT(renderers[0]->redrawnPixels() - redrawn0, std::uint64_t(150) * kW * kH / 3);
  for (auto& r : renderers) r.reset();
}

}  // namespace
