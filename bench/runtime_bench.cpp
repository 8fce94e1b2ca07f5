// Cost of one display tick of a busy tree: about 300 objects, 40 playing clips
// with per-frame nested clips, 30 running tweens and 20 interval timers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace {

// Callbacks handed to the runtime capture this, so a scene has to stay at the address where it was
// built.
struct BusyScene {
  rt::Runtime r;
  int timerCalls = 0;
  int scriptCalls = 0;

  BusyScene() {
    auto& st = r.stage();
    int tweened = 0;
    for (int g = 0; g < 10; ++g) {
      auto group = std::make_shared<rt::Clip>("group" + std::to_string(g));
      group->stop();
      group->x = g * 100;
      st.addChild(group);
      group->addChild(std::make_shared<rt::Fill>(100, 100, 0xFF336699));
      for (int k = 0; k < 4; ++k) {
        auto c = std::make_shared<rt::Clip>("clip" + std::to_string(k));
        c->setTotalFrames(12);
        c->y = k * 25;
        c->addFrameScript(6, [this] { ++scriptCalls; });
        c->addContent(1, 12, [] { return std::make_shared<rt::Image>("body", 20, 20); });
        // This factory builds a new clip on each call, with its own six-frame script, so nested
        // scripts add to the same scriptCalls as the outer clips.
        c->addContent(3, 8, [this] {
          auto n = std::make_shared<rt::Clip>("spark");
          n->setTotalFrames(6);
          n->addChild(std::make_shared<rt::Fill>(4, 4, 0xFFFFFFFF));
          n->addFrameScript(4, [this] { ++scriptCalls; });
          return n;
        });
        group->addChild(c);
      }
      for (int k = 0; k < 20; ++k) {
        auto img = std::make_shared<rt::Image>("dot", 5, 5);
        img->x = k * 5;
        group->addChild(img);
        // Three images in each of ten groups make exactly 30 tweens, so the cap is reached only
        // after the last group's third image.
        if (tweened < 30 && k < 3) {
          rt::TweenVars v;
          v.y = 50 + k;
          v.scaleX = 1.5;
          v.yoyoForever = true;
          v.repeatDelay = 0.1;
          v.ease = k == 0 ? rt::Ease::BounceOut : rt::Ease::QuadOut;
          r.tweens().to(*img, 0.4 + 0.05 * k, v);
          ++tweened;
        }
      }
    }
    // Periods run from 20 ms to 153 ms in steps of 7, which keeps the timers from all falling due
    // together.
    for (int i = 0; i < 20; ++i) r.clock().every(20 + 7 * i, [this] { ++timerCalls; });
  }

  // Counts the object itself plus all its descendants, so a leaf gives 1 and the stage is part of
  // its own total.
  static int count(const rt::DisplayObject& o) {
    int n = 1;
    for (const auto& c : o.children()) n += count(*c);
    return n;
  }
};

void BM_BusyTreeTick(benchmark::State& state) {
  BusyScene s;
  s.r.advanceTicks(30);  // settle into steady state
  for (auto _ : state) s.r.advanceTicks(1);
  // Read once after the loop, so the counters are a snapshot of the tree after the last tick, not
  // an average.
  state.counters["objects"] = BusyScene::count(s.r.stage());
  state.counters["tweens"] = static_cast<double>(s.r.tweens().count());
  state.counters["timers"] = static_cast<double>(s.r.clock().pending());
  benchmark::DoNotOptimize(s.timerCalls + s.scriptCalls);
}
BENCHMARK(BM_BusyTreeTick)->Unit(benchmark::kMicrosecond);

// Each iteration needs a fresh scene, since advancing changes its state; building and destroying
// it happen with the timing paused.
void BM_BusyTreeTenSecondsInOneStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<BusyScene>();
    state.ResumeTiming();
    s->r.advanceMs(10000);
    benchmark::DoNotOptimize(s->timerCalls);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BusyTreeTenSecondsInOneStep)->Unit(benchmark::kMillisecond);

void BM_BusyTreePointerMove(benchmark::State& state) {
  BusyScene s;
  double x = 0;
  for (auto _ : state) {
    s.r.stage().pointerMove(x, 40);
    // Sweeps across the groups, which start at x 0 to 900: 0, 7, up to 994, then 1001, just past
    // the last fill's edge at 1000, and back to 0. No ticks run here, so only pointer handling is
    // timed.
    x = x >= 999 ? 0 : x + 7;
  }
}
BENCHMARK(BM_BusyTreePointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
