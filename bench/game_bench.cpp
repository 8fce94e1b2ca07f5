// Costs of the real game: one display tick of a scene in the game screen
// (display list, nested clips, tweens and timers), one software-rendered frame
// of that scene at 1280 x 810 against a bare clear-and-present frame, the
// loop's frame (drawn only on a change), and the making of the tune at
// start-up. The scene is reached through the console as
// a player would reach it; the argument is the level (1-8).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main/console.h"
#include "main/scripts.h"
#include "platform/host/assets.h"
#include "platform/host/video.h"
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

// A software renderer drawing into a 1280 x 810 picture in memory, the
// stage's first frame drawn (its rasters made once, as at load).
struct OnScreen {
  platform::Offscreen target{1280, 810};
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
  state.SetLabel("level" + std::to_string(state.range(0)));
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

void BM_ClearAndPresentSoftware(benchmark::State& state) {
  platform::Offscreen target(1280, 810);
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
