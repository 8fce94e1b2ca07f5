// Costs of the level engine alone, headless, with watchers that do nothing:
// one display tick of a stage in play while the couple kisses (the meter's
// step, the score, both clocks and whatever the scene runs), a whole stage,
// and a whole level played through the console from the select screen to the
// return screen (four stages, their panels and the level-complete panel).
// The argument is the level (1-8).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/shell.h"
#include "art/screens.h"
#include "level/watch.h"
#include "main/console.h"
#include "main/scripts.h"
#include "runtime/time.h"

namespace {

struct Headless {
  std::ostringstream out, diag;
  std::unique_ptr<game::Console> console;

  Headless() {
    game::SessionOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "sk-level-bench-data";
    o.seed = 5;
    console = std::make_unique<game::Console>(o, out, diag);
    // The engine alone: watchers that do nothing, so no catch stops a kiss.
    level::installWatchers(runtime(), {});
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    for (std::string l; std::getline(in, l);) console->line(l);
    out.str("");
  }
  void openLevel(int level) { run(game::scriptText(game::intoLevel(level))); }
  rt::Runtime& runtime() { return console->session().runtime(); }
};

void BM_KissingTick(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Headless h;
  h.openLevel(level);
  h.run("wait 5700\npress char_mc");
  int ticks = 0;
  for (auto _ : state) {
    h.runtime().advanceTicks(1);
    if (++ticks == 300) {  // well before the meter fills: start it again
      state.PauseTiming();
      h.run("set level.loaderFrame 0");
      ticks = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel("level" + std::to_string(level));
}
BENCHMARK(BM_KissingTick)->Arg(1)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_WholeLevelHeadless(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Headless h;
  std::string play = "wait 5700\n";
  for (int stage = 1; stage <= 4; ++stage) {
    play += "press char_mc\nticks 700\nrelease\n";  // enough for the slowest meter
    if (stage < 4) play += "wait 1200\nclick level_pan.next_btn\nwait 300\n";
  }
  play += "wait 4200";
  h.openLevel(level);
  bool first = true;
  double playedMs = 0;
  for (auto _ : state) {
    const rt::Time start = h.runtime().clock().now();
    // Every run after the first goes in again from the level's return screen.
    if (!first) h.run("click leve" + std::to_string(level));
    first = false;
    h.run(play);
    playedMs += rt::toMs(h.runtime().clock().now() - start);
    if (h.console->session().shell().showing(screens::Screen::Game)) {
      state.SkipWithError("the level did not complete");
      break;
    }
  }
  const double perRun = state.iterations() ? playedMs / static_cast<double>(state.iterations()) : 0;
  state.SetLabel("level" + std::to_string(level) + ", " +
                 std::to_string(static_cast<int>(perRun / 1000)) + " s of play each");
}
BENCHMARK(BM_WholeLevelHeadless)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// One stage from its start (the press on the panel's next button) to its
// panel standing again: stage 2 of the level, over and over.
void BM_WholeStageHeadless(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Headless h;
  h.openLevel(level);
  h.run("wait 5700\nset level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease\nwait 1200");
  for (auto _ : state) {
    h.run("click level_pan.next_btn\nwait 300\npress char_mc\nticks 700\nrelease\nwait 1200");
    state.PauseTiming();
    h.run("set level.levels 2\nset level.level_inc 2");  // the same stage again
    state.ResumeTiming();
  }
  if (!h.console->session().shell().showing(screens::Screen::Game))
    state.SkipWithError("the level left the game screen");
  state.SetLabel("level" + std::to_string(level));
}
BENCHMARK(BM_WholeStageHeadless)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
