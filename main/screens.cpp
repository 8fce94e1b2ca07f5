// Makes the README's pictures: every screen and each scene in play, drawn by
// the game's own renderer through the console, at 1280 x 810. Screens that the
// console cannot reach by presses alone (the end screen, a shown interstitial)
// are reached through the shell's own operations.
//
//   build/main/sk-screens [OUT_DIR]     (default docs/screens)
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "art/screens.h"
#include "main/console.h"
#include "main/scripts.h"
#include "main/tool_args.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const char* usage =
      "usage: sk-screens [OUT_DIR]\n"
      "  draws every screen of the game into OUT_DIR/<screen>.png (default docs/screens)\n";
  int status = 0;
  const auto words = game::toolWords(argc, argv, "sk-screens", usage, 0, 1, status);
  if (!words) return status;
  const fs::path out = words->empty() ? fs::path("docs/screens") : fs::path(words->front());
  fs::create_directories(out);
  const fs::path data = fs::temp_directory_path() / "sk-screens-data";
  int failures = 0;

  auto shoot = [&](const std::string& name, const std::vector<std::string>& lines,
                   const std::function<void(game::Console&)>& extra = {}) {
    fs::remove_all(data);
    game::SessionOptions o;
    o.dataDir = data;
    o.seed = 5;
    std::ostringstream printed;
    game::Console console(o, printed, std::cerr);
    console.line("resize 1280 810");
    for (const auto& l : lines) console.line(l);
    if (extra) extra(console);
    console.line("screenshot " + (out / (name + ".png")).string());
    if (console.failed()) {
      std::cerr << "sk-screens: " << name << ": " << printed.str();
      ++failures;
    }
  };

  const std::vector<std::string> toEasy = {"set main.selectCnt 3", "wait 4400", "click play_btn",
                                           "click easy"};
  shoot("preloader", {"wait 1500"});
  shoot("title", {"wait 4400"});
  shoot("mode", {"wait 4400", "click play_btn", "wait 300"});
  shoot("select_easy", toEasy);
  shoot("select_difficult", {"set main.selectCnt1 6", "wait 4400", "click play_btn", "click diff"});
  shoot("more_games", {"wait 4400", "click moreGames_btn", "wait 1000"});
  // Each scene in play with its watchers, in stage 2: the first stage is won
  // at once, and the random draws of the second are pinned (side coin, then
  // in scenes 2-4 the peeker order, then the turn points).
  auto inStageTwo = [](int level, const std::string& draws, std::vector<std::string> then) {
    std::vector<std::string> l = game::intoLevel(level);
    for (const char* step : {"wait 6000", "set level.loaderFrame 89.9", "press char_mc", "ticks 1",
                             "release", "wait 1300"})
      l.push_back(step);
    l.push_back("rand " + draws);
    l.push_back("click level_pan.next_btn");
    l.insert(l.end(), then.begin(), then.end());
    return l;
  };
  // The park: the jogger walks on still watching, the lady with the bag stares.
  shoot("scene1", inStageTwo(1, "0.9 0 0.9 0 0 0 0 0.75 0 0", {"wait 16900"}));
  // The funfair: a passer-by sent away lets her balloon go; a peeker over the tent.
  shoot("scene2", inStageTwo(2, "0.1 0 0 0 0 0.9 0",
                             {"wait 12900", "click Lchar_mc1.hit", "ticks 22"}));
  // The street: the indicator pulses at a window; the lady walks on, still watching.
  shoot("scene3", inStageTwo(3, "0.1 0 0 0 0.9 0 0 0",
                             {"wait 5500", "rand 0", "click man1.hit", "wait 12100"}));
  // The seaside: the lady stares at the couple; a peeker leans out of the hut.
  shoot("scene4", inStageTwo(4, "0.1 0 0 0", {"wait 8100"}));
  // The park: the jogger looked and walked off still watching; while the
  // runner crosses, its marker stands at the edge it comes back from.
  std::vector<std::string> away = game::intoLevel(1, {"rand 0.9 0 0.9 0 0 0 0 0 0 0"});
  away.push_back("wait 40000");
  shoot("away", away);
  // A stage in play: a kiss, a catch, and each panel a stage can end with.
  auto then = [](std::vector<std::string> more) {
    std::vector<std::string> all = game::intoLevel(1);
    all.push_back("wait 5700");
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  shoot("kiss", then({"press char_mc", "ticks 240"}));
  // Caught: the lady with the bag stares (as in "scene1") while the couple
  // kisses.
  shoot("caught", inStageTwo(1, "0.9 0 0.9 0 0 0 0 0.75 0 0",
                             {"wait 16900", "press char_mc", "ticks 2", "wait 400"}));
  shoot("stage_complete", then({"press char_mc", "ticks 200", "release",
                                "set level.loaderFrame 89.9", "press char_mc", "ticks 1",
                                "release", "wait 1300"}));
  std::vector<std::string> threeCatches = {"set level.caughtVar true"};
  for (int i = 0; i < 3; ++i)
    threeCatches.insert(threeCatches.end(), {"press char_mc", "ticks 1", "release"});
  threeCatches.insert(threeCatches.end(), {"set level.caughtVar false", "wait 2100"});
  shoot("failed", then(threeCatches));
  shoot("time_up", then({"set level.timerCnt 1", "wait 2000"}));
  shoot("home_panel", then({"click home_mc", "wait 1100"}));
  shoot("paused", then({"click pause_mc", "wait 100"}));
  shoot("end", {"set main.levelScore 5120", "set main.levelScore7 2260", "set main.tcount 3200",
                "set main.tcount5 1315", "wait 4400"},
        [](game::Console& c) { c.session().shell().show(screens::Screen::End); });
  shoot("interstitial", {"wait 4400"}, [](game::Console& c) {
    app::Shell& sh = c.session().shell();
    sh.offerInterstitial();
    c.line("ad-ready");
    sh.offerInterstitial();
    c.line("wait 100");
  });
  fs::remove_all(data);
  std::cerr << "sk-screens: pictures in " << out.string() << "\n";
  return failures ? 1 : 0;
}
