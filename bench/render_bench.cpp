// Frame cost of the renderer in the software renderer at 1280 x 810 (and a
// stretched 1920 x 1080): a bare clear + present, and a busy tree of about 120
// images, text and fills as a scene in play would have.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/video.h"
#include "runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

// Cartoon-like artwork: a gradient body with a dark outline and a face.
std::string character(const char* a, const char* b) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="260" viewBox="0 0 120 260">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color=")") +
         a + R"("/><stop offset="1" stop-color=")" + b + R"("/></linearGradient></defs>
<ellipse cx="60" cy="250" rx="45" ry="8" fill="#000" opacity="0.25"/>
<rect x="20" y="80" width="80" height="160" rx="30" fill="url(#g)" stroke="#3a2a2a" stroke-width="3"/>
<circle cx="60" cy="50" r="38" fill="#f7c9a4" stroke="#3a2a2a" stroke-width="3"/>
<circle cx="47" cy="48" r="5" fill="#3a2a2a"/><circle cx="73" cy="48" r="5" fill="#3a2a2a"/>
<path d="M45 66 Q60 78 75 66" fill="none" stroke="#3a2a2a" stroke-width="3" stroke-linecap="round"/>
</svg>)";
}

const char* kSky = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="810" viewBox="0 0 1280 810">
<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6ec6ff"/><stop offset="1" stop-color="#d8f3ff"/></linearGradient></defs>
<rect width="1280" height="810" fill="url(#s)"/>
<path d="M0 560 Q320 480 640 560 T1280 560 V810 H0Z" fill="#7bc96f" stroke="#2f5d2a" stroke-width="3"/>
</svg>)";

const char* kTree = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="240" viewBox="0 0 200 240">
<rect x="85" y="120" width="30" height="115" rx="8" fill="#8a5a3b" stroke="#3a2a2a" stroke-width="3"/>
<circle cx="100" cy="90" r="80" fill="#4caf50" stroke="#2f5d2a" stroke-width="3"/>
<circle cx="70" cy="70" r="20" fill="#66c466"/></svg>)";

const char* kHeart = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="36" viewBox="0 0 40 36">
<path d="M20 34 C-10 14 4 -6 20 8 C36 -6 50 14 20 34Z" fill="#ff4f7a" stroke="#7a1d33" stroke-width="3"/></svg>)";

struct Scene {
  fs::path dir;
  std::unique_ptr<rt::Runtime> rt;
  std::unique_ptr<platform::Offscreen> off;
  std::unique_ptr<platform::Renderer> renderer;

  Scene(int w, int h, double rotatedShare) {
    dir = fs::temp_directory_path() / ("sk_render_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "sky.svg") << kSky;
    std::ofstream(dir / "tree.svg") << kTree;
    std::ofstream(dir / "heart.svg") << kHeart;
    std::ofstream(dir / "walker_a.svg") << character("#ff8a65", "#d84315");
    std::ofstream(dir / "walker_b.svg") << character("#9575cd", "#4527a0");
    std::ofstream(dir / "walker_c.svg") << character("#4db6ac", "#00695c");
    rt = std::make_unique<rt::Runtime>();
    off = std::make_unique<platform::Offscreen>(w, h);
    renderer = std::make_unique<platform::Renderer>(off->renderer(), dir, SK_BENCH_FONT_DIR);
    rt::Stage& stage = rt->stage();
    stage.resize(w, h);
    auto root = std::make_shared<rt::Clip>();
    root->scaleX = w / 1280.0;
    root->scaleY = h / 810.0;
    stage.addChild(root);
    root->addChild(std::make_shared<rt::Image>("sky", 1280, 810));
    const char* walkers[] = {"walker_a", "walker_b", "walker_c"};
    int n = 0;
    for (int i = 0; i < 10; ++i) {  // scenery
      auto t = std::make_shared<rt::Image>("tree", 200, 240);
      t->x = i * 130;
      t->y = 300 + (i % 3) * 20;
      root->addChild(t);
      ++n;
    }
    for (int i = 0; i < 40; ++i) {  // characters, some mirrored
      auto c = std::make_shared<rt::Image>(walkers[i % 3], 120, 260);
      c->x = (i * 97) % 1200;
      c->y = 420 + (i % 5) * 30;
      if (i % 2) c->scaleX = -1;
      root->addChild(c);
      ++n;
    }
    int rotated = 0;
    for (int i = 0; i < 70; ++i) {  // small parts, some turned
      auto hrt = std::make_shared<rt::Image>("heart", 40, 36);
      hrt->x = (i * 53) % 1240;
      hrt->y = 60 + (i * 31) % 300;
      if (rotated < rotatedShare * 70) {
        hrt->rotation = 10 + i * 7;
        ++rotated;
      }
      root->addChild(hrt);
      ++n;
    }
    for (int i = 0; i < 4; ++i) {  // HUD panels and text
      auto panel = std::make_shared<rt::Fill>(260, 60, 0xCC3a2a2a, 14);
      panel->x = 20 + i * 310;
      panel->y = 16;
      root->addChild(panel);
      auto t = std::make_shared<rt::TextField>();
      t->text = i == 0 ? "Score 12345" : i == 1 ? "Level 3" : i == 2 ? "Time 01:23" : "Lives";
      t->font = i % 2 ? "Lobster" : "Quicksand-Bold";
      t->size = 30;
      t->color = 0xFFFFFFFF;
      t->outline = 0xFF3a2a2a;
      t->align = rt::Align::Center;
      t->width = 260;
      t->height = 60;
      t->x = panel->x;
      t->y = panel->y;
      root->addChild(t);
    }
    auto overlay = std::make_shared<rt::Fill>(1280, 810, 0x00000000);  // a hit area
    root->addChild(overlay);
    while (!renderer->loadStep(1000)) {
    }
    renderer->draw(stage);  // first frame makes the rasters
    objects = n;
  }
  ~Scene() {
    renderer.reset();
    off.reset();
    rt.reset();
    fs::remove_all(dir);
  }
  int objects = 0;
};

void BM_ClearPresent(benchmark::State& state) {
  platform::Offscreen off(1280, 810);
  SDL_Renderer* r = off.renderer();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  }
}
BENCHMARK(BM_ClearPresent)->Unit(benchmark::kMillisecond);

void BM_BusyFrame(benchmark::State& state) {
  Scene scene(int(state.range(0)), int(state.range(1)), double(state.range(2)) / 100.0);
  for (auto _ : state) {
    scene.renderer->draw(scene.rt->stage());
    scene.renderer->present();
  }
  state.counters["images"] = scene.objects + 1;
  state.counters["textures"] = double(scene.renderer->textureCount());
}
// Arguments: width, height, percentage of the small parts that are rotated.
BENCHMARK(BM_BusyFrame)
    ->Args({1280, 810, 0})
    ->Args({1280, 810, 30})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 30})
    ->Unit(benchmark::kMillisecond);

// Every asset the artists have made so far, drawn once each on a plain stage.
void BM_ProjectArt(benchmark::State& state) {
  fs::path art = SK_BENCH_ART_DIR;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(art, ec))
    if (e.path().extension() == ".svg") files.push_back(e.path());
  if (files.empty()) {
    state.SkipWithError("no artwork in art/svg yet");
    return;
  }
  rt::Runtime rt;
  platform::Offscreen off(1280, 810);
  platform::Renderer renderer(off.renderer(), art, SK_BENCH_FONT_DIR);
  rt.stage().resize(1280, 810);
  int i = 0;
  for (const auto& f : files) {
    auto img = std::make_shared<rt::Image>(f.stem().string(), 160, 160);
    img->x = (i * 83) % 1120;
    img->y = (i * 37) % 650;
    rt.stage().addChild(img);
    ++i;
  }
  Uint64 t0 = SDL_GetPerformanceCounter();
  while (!renderer.loadStep(1000)) {
  }
  renderer.draw(rt.stage());
  double loadMs = double(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                  double(SDL_GetPerformanceFrequency());
  for (auto _ : state) {
    renderer.draw(rt.stage());
    renderer.present();
  }
  state.counters["assets"] = double(files.size());
  state.counters["load_ms"] = loadMs;
}
BENCHMARK(BM_ProjectArt)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
