// A headless game driven through the scripted console, in-process, for tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "level/watch.h"
#include "main/console.h"
#include "main/scripts.h"

namespace testing_game {

inline std::filesystem::path freshDir(const std::string& tag) {
  static std::mt19937_64 gen{std::random_device{}()};
  auto dir = std::filesystem::temp_directory_path() /
             ("sk-" + tag + "-" + std::to_string(gen()));
  std::filesystem::create_directories(dir);
  return dir;
}

class Game {
 public:
  explicit Game(std::filesystem::path dir = freshDir("game"), std::uint64_t seed = 1)
      : dir_(std::move(dir)) {
    game::SessionOptions o;
    o.dataDir = dir_;
    o.seed = seed;
    console_ = std::make_unique<game::Console>(o, out_, err_);
  }
  ~Game() {
    console_.reset();
    std::error_code ec;
    if (own_) std::filesystem::remove_all(dir_, ec);
  }
  // Keeps the data directory after the game (for a second game on it).
  void keepData() { own_ = false; }
  const std::filesystem::path& dir() const { return dir_; }

  // Runs script lines, every one of them; returns what they printed, one
  // entry a line.
  std::vector<std::string> run(const std::string& script) {
    out_.str("");
    out_.clear();
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) console_->line(line);
    return printed();
  }
  // Runs a script as --script does, up to a line that ends it.
  std::vector<std::string> script(const std::string& text) {
    out_.str("");
    out_.clear();
    std::istringstream in(text);
    console_->run(in);
    return printed();
  }
  // What was printed since the last run, one entry a line.
  std::vector<std::string> printed() {
    std::vector<std::string> lines;
    std::istringstream printed(out_.str());
    for (std::string l; std::getline(printed, l);) lines.push_back(l);
    return lines;
  }
  // The JSON value of one name ("main.lev", "leve1:frame", ...).
  std::string get(const std::string& name) {
    auto lines = run("get " + name);
    std::string prefix = "{\"" + name + "\":";
    if (lines.size() != 1 || lines[0].rfind(prefix, 0) != 0) return "<" + join(lines) + ">";
    return lines[0].substr(prefix.size(), lines[0].size() - prefix.size() - 1);
  }
  double number(const std::string& name) { return std::stod(get(name)); }
  // Past the preloader: the hand-over after 100 ticks, the title 1000 ms later.
  void toTitle() { run("wait 4400"); }
  void toSelect(bool difficult) {
    toTitle();
    run(std::string("click play_btn\nclick ") + (difficult ? "diff" : "easy"));
  }
  // Into level `n`'s game screen, every level unlocked. Unless `watchers`, the
  // level's watchers do nothing: the test drives the catch flags itself.
  void toLevel(int n, bool watchers = false) {
    if (!watchers) level::installWatchers(session().runtime(), {});
    run(game::scriptText(game::intoLevel(n)));
  }
  // ... and on to the moment the watchers start (5.7 s into the first stage).
  void toPlay(int n, bool watchers = false) {
    toLevel(n, watchers);
    run("wait 5700");
  }
  // Wins the stage being played (a full meter) and presses the stage panel's
  // next button once it stands: the next stage starts at that press, its
  // watchers 300 ms later. `draws` are random values queued just before the
  // press (the next stage start draws first).
  void nextStage(const std::string& draws = {}) {
    run("set level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease\nwait 1300");
    if (!draws.empty()) run("rand " + draws);
    run("click level_pan.next_btn");
  }
  // Into stage `stage` of level `n` with real watchers, at the moment that
  // stage starts: the press on the level's badge for stage 1 (its watchers
  // start 5700 ms later), the press on the stage panel's next button for a
  // later stage (its watchers start 300 ms later); stages before it are won at
  // once. `draws` are random values queued just before that press.
  void toStage(int n, int stage, const std::string& draws = {}) {
    std::vector<std::string> beforePress;
    if (stage == 1 && !draws.empty()) beforePress.push_back("rand " + draws);
    run(game::scriptText(game::intoLevel(n, beforePress)));
    if (stage == 1) return;
    run("wait 5700");
    for (int s = 2; s <= stage; ++s) {
      if (s > 2) run("wait 400");  // the couple takes presses again
      nextStage(s == stage ? draws : std::string());
    }
  }
  // Holds the couple for `ticks` display ticks, then lets go.
  void kiss(int ticks) { run("press char_mc\nticks " + std::to_string(ticks) + "\nrelease"); }
  bool failed() const { return console_->failed(); }
  std::string diagnostics() const { return err_.str(); }
  game::Session& session() { return console_->session(); }
  game::Console& console() { return *console_; }

  static std::string join(const std::vector<std::string>& v) {
    std::string o;
    for (const auto& s : v) o += s + "\n";
    return o;
  }

 private:
  std::filesystem::path dir_;
  bool own_ = true;
  std::ostringstream out_, err_;
  std::unique_ptr<game::Console> console_;
};

// Runs single ticks until `name` reads `value` (at most `limit` ticks);
// returns the ticks run, or -1.
inline int ticksUntil(Game& g, const std::string& name, const std::string& value,
                      int limit = 3000) {
  for (int t = 0; t <= limit; ++t) {
    if (g.get(name) == value) return t;
    g.run("ticks 1");
  }
  return -1;
}

}  // namespace testing_game
