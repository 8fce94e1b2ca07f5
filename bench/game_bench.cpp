// Costs of the real game: one display tick of a scene in the game screen
// (display list, nested clips, tweens and timers), one software-rendered frame
// of that scene at 1280 x 810 against a bare clear-and-present frame, the
// loop's frame (drawn only on a change), and the making of the tune at
// start-up. The scene is reached through the console as
// a player would reach it; the argument is the level (1-8).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "main/console.h"
#include "main/scripts.h"
#include "platform/host/assets.h"
#include "platform/render/renderer.h"
#include "platform/sound/tune.h"

namespace {

struct InScene {
  std::ostringstream out, diag;
  std::unique_ptr<game::Console> console;

  explicit InScene(int level, const std::vector<std::string>& then = {}) {
    game::SessionOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "sk-bench-data";
    o.seed = 3;
    console = std::make_unique<game::Console>(o, out, diag);
    for (const std::string& l : game::intoLevel(level)) console->line(l);
    console->line("wait 500");
    for (const auto& l : then) console->line(l);
  }
  rt::Runtime& runtime() { return console->session().runtime(); }
};

// The target of the frame benchmarks: SDL's software renderer drawing
// straight into a window's surface, as the game's window does without a GPU,
// so that a frame's copies meet the window's pixel format and present() is
// the window's. The window is on SDL's "offscreen" video driver (its surface
// is in memory, XRGB8888 as an X11 window's at depth 24, and its update
// costs nothing) unless SDL_VIDEODRIVER names another: x11 under Xvfb adds
// the picture's way into the X server.
class WindowTarget {
 public:
  WindowTarget(int w, int h) {
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    window_ = SDL_CreateWindow("game_bench", 0, 0, w, h, 0);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer_) throw std::runtime_error(SDL_GetError());
  }
  ~WindowTarget() {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  WindowTarget(const WindowTarget&) = delete;
  WindowTarget& operator=(const WindowTarget&) = delete;
  SDL_Renderer* renderer() const { return renderer_; }
  // The video driver and the window surface's pixel format, for the label.
  std::string describe() const {
    const SDL_Surface* s = SDL_GetWindowSurface(window_);
    return std::string(SDL_GetCurrentVideoDriver()) + " " +
           (s ? SDL_GetPixelFormatName(s->format->format) : "no surface");
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// The stage on a 1280 x 810 window target, its first frame drawn (its
// rasters made once, as at load).
struct OnScreen {
  WindowTarget target{1280, 810};
  platform::AssetPaths assets = platform::findAssets();
  platform::Renderer renderer{target.renderer(), assets.art, assets.fonts};

  explicit OnScreen(rt::Stage& stage) {
    stage.resize(1280, 810);
    renderer.draw(stage);
  }
};

void BM_SceneTick(benchmark::State& state) {
  InScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) s.runtime().advanceTicks(1);
  state.SetLabel("level" + std::to_string(state.range(0)));
}
BENCHMARK(BM_SceneTick)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void BM_SceneFrameSoftware(benchmark::State& state) {
  InScene s(static_cast<int>(state.range(0)));
  OnScreen screen(s.runtime().stage());
  platform::Renderer& renderer = screen.renderer;
  for (auto _ : state) {
    s.runtime().advanceTicks(1);
    renderer.draw(s.runtime().stage());
    renderer.present();
  }
  state.SetLabel("level" + std::to_string(state.range(0)) + " " + screen.target.describe());
}
BENCHMARK(BM_SceneFrameSoftware)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// The loop's frame in the same scene: a tick, then update(), which draws
// only when the picture changed ("drawn" is the share of frames drawn).
void BM_SceneLoopFrameSoftware(benchmark::State& state) {
  InScene s(static_cast<int>(state.range(0)));
  OnScreen screen(s.runtime().stage());
  platform::Renderer& renderer = screen.renderer;
  std::size_t drawn = 0;
  for (auto _ : state) {
    s.runtime().advanceTicks(1);
    if (renderer.update(s.runtime().stage()) == platform::Renderer::Frame::Drawn) {
      renderer.present();
      ++drawn;
    }
  }
  state.counters["drawn"] =
      benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
  state.SetLabel("level" + std::to_string(state.range(0)));
}
BENCHMARK(BM_SceneLoopFrameSoftware)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
// The same 300 frames every run, for instruction counts (valgrind --tool=callgrind).
BENCHMARK(BM_SceneLoopFrameSoftware)
    ->Name("BM_SceneLoopFrameSoftware300")
    ->DenseRange(1, 4)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// The loop's frame when nothing moved: the walk finds the picture on screen
// unchanged and draws nothing.
void BM_SceneStillFrameSoftware(benchmark::State& state) {
  InScene s(static_cast<int>(state.range(0)));
  OnScreen screen(s.runtime().stage());
  platform::Renderer& renderer = screen.renderer;
  for (auto _ : state)
    if (renderer.update(s.runtime().stage()) != platform::Renderer::Frame::Unchanged)
      state.SkipWithError("a still picture was drawn again");
  state.SetLabel("level" + std::to_string(state.range(0)));
}
BENCHMARK(BM_SceneStillFrameSoftware)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneStillFrameSoftware)
    ->Name("BM_SceneStillFrameSoftware300")
    ->DenseRange(1, 4)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The busiest stages, every watcher moving: stage 2 of a level (the first is
// won at once) with the countdown held high and no entry delays, so that the
// passers-by never stop crossing. Scene 1: both sides walk (a jogger and a
// lady with a bag, each turning, looking and walking on). Scenes 2-4: a
// passer-by crosses side after side while a peeker shows (never pressed).
std::vector<std::string> busiest(int level) {
  std::vector<std::string> l = {"wait 5500",   "set level.loaderFrame 89.9", "press char_mc",
                                "ticks 1",     "release",                    "wait 1300",
                                "click level_pan.next_btn", "set level.Rcharwait 0",
                                "set level.Lcharwait 0",   "wait 300",
                                "set level.timerCnt 1000000"};
  // Into the crossings (and, in scenes 2-4, past the first announcement).
  l.push_back(level == 1 ? "wait 4000" : "wait 6000");
  return l;
}

// One measured tick, apart from the set-up's, for a profiler to select
// (callgrind --toggle-collect='*measuredTick*').
[[gnu::noinline]] void measuredTick(rt::Runtime& r) { r.advanceTicks(1); }

void BM_BusiestTick(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  InScene s(level, busiest(level));
  for (auto _ : state) measuredTick(s.runtime());
  state.SetLabel("level" + std::to_string(level) + " stage 2");
}
BENCHMARK(BM_BusiestTick)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
// The same 900 ticks (30 s of play) every run, for instruction counts that do
// not depend on the machine's speed (valgrind --tool=callgrind).
BENCHMARK(BM_BusiestTick)
    ->Name("BM_BusiestTick900")
    ->DenseRange(1, 4)
    ->Iterations(900)
    ->Unit(benchmark::kMicrosecond);

// A tick followed by what a renderer that draws only what changed asks: the
// objects changed since the previous frame, and when the next change comes.
// Its difference from BM_BusiestTick is the cost of the asking.
void BM_BusiestTickAndChanges(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  InScene s(level, busiest(level));
  rt::Runtime& r = s.runtime();
  std::vector<rt::DisplayObject*> changed;
  std::uint64_t seen = r.changes(0, changed);
  const double objects = static_cast<double>(changed.size());
  std::size_t reported = 0;
  for (auto _ : state) {
    r.advanceTicks(1);
    changed.clear();
    seen = r.changes(seen, changed);
    reported += changed.size();
    benchmark::DoNotOptimize(r.nextChangeAt());
  }
  state.counters["objects"] = objects;
  state.counters["changed"] =
      benchmark::Counter(static_cast<double>(reported), benchmark::Counter::kAvgIterations);
  state.SetLabel("level" + std::to_string(level) + " stage 2");
}
BENCHMARK(BM_BusiestTickAndChanges)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// One measured frame, apart from the set-up's, for a profiler to select
// (callgrind --toggle-collect='*measuredFrame*').
[[gnu::noinline]] void measuredFrame(platform::Renderer& renderer, rt::Stage& stage) {
  renderer.draw(stage);
}

void BM_BusiestFrameSoftware(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  InScene s(level, busiest(level));
  OnScreen screen(s.runtime().stage());
  platform::Renderer& renderer = screen.renderer;
  for (auto _ : state) {
    s.runtime().advanceTicks(1);
    measuredFrame(renderer, s.runtime().stage());
    renderer.present();
  }
  state.SetLabel("level" + std::to_string(level) + " stage 2");
}
BENCHMARK(BM_BusiestFrameSoftware)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
// The same 100 frames every run, for instruction counts (valgrind --tool=callgrind).
BENCHMARK(BM_BusiestFrameSoftware)
    ->Name("BM_BusiestFrameSoftware100")
    ->DenseRange(1, 4)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// A frame of play as the window's loop makes it: a tick, update() (which
// redraws only where the picture changed, or nothing) and present() (only
// the rectangles redrawn). Arguments: the level; 0 for the busiest stage with
// the couple idle and its watchers walking, 1 for kissing (the couple held
// from the start of stage 1, the meter started again every 10 s); 1 for the
// loop's redraw of what changed, 0 for a whole redraw of every changed frame
// (SK_FULL_REDRAW), to compare. "drawn" is the share of frames drawn,
// "redrawn" the share of the window's pixels redrawn per frame.
void BM_PlayFrameSoftware(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool kissing = state.range(1) != 0;
  InScene s(level, kissing ? std::vector<std::string>{"wait 5200", "press char_mc"} : busiest(level));
  OnScreen screen(s.runtime().stage());
  platform::Renderer& renderer = screen.renderer;
  renderer.setPartialRedraw(state.range(2) != 0);
  const std::uint64_t pixels0 = renderer.redrawnPixels();
  std::size_t drawn = 0, ticks = 0;
  for (auto _ : state) {
    s.runtime().advanceTicks(1);
    if (renderer.update(s.runtime().stage()) == platform::Renderer::Frame::Drawn) {
      renderer.present();
      ++drawn;
    }
    if (kissing && ++ticks % 300 == 0) {
      state.PauseTiming();
      s.console->line("set level.loaderFrame 0");
      s.console->line("set level.lifeCnt 0");
      state.ResumeTiming();
    }
  }
  state.counters["drawn"] =
      benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
  state.counters["redrawn"] = benchmark::Counter(
      static_cast<double>(renderer.redrawnPixels() - pixels0) / (1280.0 * 810.0),
      benchmark::Counter::kAvgIterations);
  state.counters["textureMB"] = static_cast<double>(renderer.textureBytes()) / (1 << 20);
  state.SetLabel("level" + std::to_string(level) + (kissing ? " kissing" : " walking") +
                 (state.range(2) ? " dirty" : " whole") + " " + screen.target.describe());
}
BENCHMARK(BM_PlayFrameSoftware)
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
// The same 300 frames every run (instruction counts, callgrind).
BENCHMARK(BM_PlayFrameSoftware)
    ->Name("BM_PlayFrameSoftware300")
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}, {1, 0}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// A tick and what the window's cursor asks after it: what is under the
// pointer (Stage::pointerTarget, a hit test), resting on the couple as a
// player's mouse rests while kissing and after. Arguments: the level; 0 for
// the busiest stage with the couple idle and its watchers walking, 1 for
// kissing (the meter started again every 10 s).
void BM_TickAndRestingPointer(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool kissing = state.range(1) != 0;
  InScene s(level, kissing ? std::vector<std::string>{"wait 5200", "press char_mc"} : busiest(level));
  rt::Stage& stage = s.runtime().stage();
  if (!kissing) stage.pointerMove(640, 580);
  std::size_t ticks = 0;
  for (auto _ : state) {
    s.runtime().advanceTicks(1);
    benchmark::DoNotOptimize(stage.pointerTarget());
    if (kissing && ++ticks % 300 == 0) {
      state.PauseTiming();
      s.console->line("set level.loaderFrame 0");
      s.console->line("set level.lifeCnt 0");
      state.ResumeTiming();
    }
  }
  state.SetLabel("level" + std::to_string(level) + (kissing ? " kissing" : " walking") + " on " +
                 stage.pointerTarget()->name);
}
BENCHMARK(BM_TickAndRestingPointer)
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
// The same first 5 s (150 ticks) every run (a long run ends on a stage panel).
BENCHMARK(BM_TickAndRestingPointer)
    ->Name("BM_TickAndRestingPointer150")
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->Iterations(150)
    ->Unit(benchmark::kMicrosecond);

void BM_ClearAndPresentSoftware(benchmark::State& state) {
  WindowTarget target(1280, 810);
  SDL_Renderer* r = target.renderer();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  }
}
BENCHMARK(BM_ClearAndPresentSoftware)->Unit(benchmark::kMillisecond);

void BM_TuneGeneration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::tune::generate());
}
BENCHMARK(BM_TuneGeneration)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
