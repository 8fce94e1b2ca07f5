// The autoplay bot's long runs, for the people who tune the game: none of it
// is a test, and none of it changes a tuning number.
//
//   sk-balance report [--seeds N] [--attempts K] [--out DIR]
//       Every stage of every level, N seeds (default 40) and both skills:
//       time to fill the meter against the stage's limit, lives lost, taps,
//       the share of attempts won. Writes DIR/balance.csv, balance.md and
//       balance.svg (default DIR: docs/balance). A run gives up after K
//       failed attempts at one stage (default 5).
//   sk-balance speed [--skill S]
//       Each level played whole, headless: wall time against game time, and
//       the cost of a tick of the game against the bot's step.
//   sk-balance soak [--minutes M]
//       M minutes of game time (default 60) of the bot playing levels 1-8
//       over and over in one session: the heap at each level's start, as
//       the bytes the program's own allocations hold (counted exactly: this
//       tool's operator new and delete count them) and as malloc's in-use
//       figure (which also holds freed chunks malloc keeps cached). The
//       records that are kept until someone reads them (the platform's request
//       log, which the console's `log` takes, and the bot's attempts) are taken
//       there, as a reader would, and counted.
//
// Each run is a fresh headless session whose progress stays in memory. The
// harness opens every level first (the console's `set main.selectCnt 4`,
// `set main.selectCnt1 8`); from there the bot plays as it always does.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "main/bot.h"
#include "main/console.h"

namespace fs = std::filesystem;

// The bytes that the program's operator new has handed out and not yet had
// back (each block's usable size).
namespace {
std::atomic<long long> liveBytes{0};
void* counted(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  liveBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void uncounted(void* p) noexcept {
  if (!p) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A headless game whose progress stays in memory, every level open.
struct Headless {
  std::ostringstream printed, diag;
  game::Console console;
  explicit Headless(std::uint64_t seed) : console(options(seed), printed, diag) {
    console.line("set main.selectCnt 4");
    console.line("set main.selectCnt1 8");
  }
  static game::SessionOptions options(std::uint64_t seed) {
    game::SessionOptions o;  // no data directory: progress for the session only
    o.seed = seed;
    return o;
  }
  game::Session& session() { return console.session(); }
};

// Plays until the bot is done or `budget` of game time has passed.
void playOut(game::Session& s, game::Bot& bot, rt::Time budget) {
  rt::Runtime& r = s.runtime();
  const rt::Time end = r.clock().now() + budget;
  while (!bot.done() && r.clock().now() < end) {
    r.advanceTicks(1);
    bot.step();
  }
}

// The usage, for --help (on standard output) and a bad call (on standard error).
constexpr const char* kUsage =
    "usage: sk-balance report [--seeds N] [--attempts K] [--out DIR]\n"
    "       sk-balance speed [--skill S]\n"
    "       sk-balance soak [--minutes M]\n";

// A number option's word: all of it a number from lo to hi (false: not so).
bool number(const std::string& word, double lo, double hi, double& out) {
  const char* end = word.data() + word.size();
  const auto r = std::from_chars(word.data(), end, out);
  return !word.empty() && r.ec == std::errc() && r.ptr == end && out >= lo && out <= hi;
}

std::string option(std::vector<std::string>& args, const std::string& name, std::string dflt) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) {
      std::string v = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      return v;
    }
  return dflt;
}

// ---------------------------------------------------------------- report

struct Skill {
  const char* name;
  game::BotSkill skill;
};
const Skill kSkills[] = {{"good", game::BotSkill::good()}, {"average", game::BotSkill::average()}};

// What one (level, stage, skill) came to over every run.
struct Cell {
  int runs = 0;  // runs that reached the stage
  int attempts = 0, won = 0;
  int livesLost = 0, taps = 0;
  double limitS = 0;
  std::vector<double> fillS;  // won attempts: seconds to fill the meter
  double shareWon() const { return attempts ? double(won) / attempts : 0; }
  double quantile(double q) const {
    if (fillS.empty()) return NAN;
    std::vector<double> v = fillS;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const std::size_t lo = std::size_t(std::floor(at)), hi = std::size_t(std::ceil(at));
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
  }
  double fillShare() const { return limitS > 0 ? quantile(0.5) / limitS : NAN; }
  double perAttempt(int n) const { return attempts ? double(n) / attempts : 0; }
};

// The bounds of the verdicts, for a good player.
constexpr double kEasyShareWon = 0.95;       // wins at least this share of attempts,
constexpr double kEasyLives = 0.25;          // loses at most this many lives an attempt,
constexpr double kEasyFillShare = 0.5;       // and fills the meter within this share of the limit
constexpr double kImpossibleShareWon = 0.5;  // wins less than this share: impossible

std::string verdict(const Cell& good) {
  if (good.runs == 0 || good.shareWon() < kImpossibleShareWon) return "impossible";
  if (good.shareWon() >= kEasyShareWon && good.perAttempt(good.livesLost) <= kEasyLives &&
      good.fillShare() <= kEasyFillShare)
    return "too easy";
  return "fair";
}

std::string fixed(double v, int digits) {
  if (std::isnan(v)) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string percent(double v) { return std::isnan(v) ? "-" : fixed(v * 100, 0) + " %"; }

// One line per level over its four stages: the median time to fill the meter
// as a share of the stage's limit, one panel per skill.
std::string plot(const std::map<std::tuple<int, int, int>, Cell>& cells, int seeds) {
  const char* colours[4] = {"#2e7d32", "#c2185b", "#1565c0", "#ef6c00"};  // scenes 1-4
  constexpr double kPanelW = 420, kPanelH = 300, kLeft = 60, kTop = 50, kGap = 70;
  const double width = kLeft + 2 * kPanelW + kGap + 200, height = kTop + kPanelH + 70;
  std::ostringstream o;
  o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
    << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" "
    << "font-size=\"13\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
    << "<text x=\"" << kLeft << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">Time to fill "
    << "the meter, median, as a share of the stage's time limit (" << seeds
    << " seeds a level)</text>\n";
  for (int k = 0; k < 2; ++k) {
    const double x0 = kLeft + k * (kPanelW + kGap), y0 = kTop;
    auto px = [&](int stage) { return x0 + 30 + (stage - 1) * (kPanelW - 60) / 3.0; };
    auto py = [&](double share) { return y0 + kPanelH - share * kPanelH; };
    o << "<text x=\"" << x0 + kPanelW / 2 << "\" y=\"" << y0 - 6
      << "\" text-anchor=\"middle\" font-weight=\"bold\">" << kSkills[k].name << " player ("
      << kSkills[k].skill.reactionMs << " ms, " << kSkills[k].skill.missChance * 100
      << " % overlooked)</text>\n"
      << "<rect x=\"" << x0 << "\" y=\"" << y0 << "\" width=\"" << kPanelW << "\" height=\""
      << kPanelH << "\" fill=\"none\" stroke=\"#888\"/>\n";
    for (int g = 0; g <= 4; ++g) {
      const double y = py(g * 0.25);
      o << "<line x1=\"" << x0 << "\" y1=\"" << y << "\" x2=\"" << x0 + kPanelW << "\" y2=\"" << y
        << "\" stroke=\"#ddd\"/>\n<text x=\"" << x0 - 6 << "\" y=\"" << y + 4
        << "\" text-anchor=\"end\">" << g * 25 << " %</text>\n";
    }
    // The verdict's bound on the fill time, in the good player's panel.
    if (k == 0)
      o << "<line x1=\"" << x0 << "\" y1=\"" << py(kEasyFillShare) << "\" x2=\"" << x0 + kPanelW
        << "\" y2=\"" << py(kEasyFillShare) << "\" stroke=\"#b71c1c\" stroke-dasharray=\"2 3\"/>\n"
        << "<text x=\"" << x0 + kPanelW - 6 << "\" y=\"" << py(kEasyFillShare) - 6
        << "\" text-anchor=\"end\" fill=\"#b71c1c\">below: too easy, if also won and "
        << "lives kept</text>\n";
    for (int stage = 1; stage <= 4; ++stage)
      o << "<text x=\"" << px(stage) << "\" y=\"" << y0 + kPanelH + 20
        << "\" text-anchor=\"middle\">stage " << stage << "</text>\n";
    for (int level = 1; level <= 8; ++level) {
      std::string points;
      for (int stage = 1; stage <= 4; ++stage) {
        auto it = cells.find({level, stage, k});
        if (it == cells.end() || std::isnan(it->second.fillShare())) continue;
        points +=
            fixed(px(stage), 1) + "," + fixed(py(std::min(1.0, it->second.fillShare())), 1) + " ";
      }
      const char* colour = colours[(level - 1) % 4];
      o << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << colour
        << "\" stroke-width=\"2.5\"" << (level > 4 ? " stroke-dasharray=\"7 4\"" : "") << "/>\n";
    }
  }
  const double lx = kLeft + 2 * kPanelW + kGap + 16;
  for (int level = 1; level <= 8; ++level) {
    const double y = kTop + 20 + (level - 1) * 24;
    o << "<line x1=\"" << lx << "\" y1=\"" << y << "\" x2=\"" << lx + 30 << "\" y2=\"" << y
      << "\" stroke=\"" << colours[(level - 1) % 4] << "\" stroke-width=\"2.5\""
      << (level > 4 ? " stroke-dasharray=\"7 4\"" : "") << "/>\n<text x=\"" << lx + 38 << "\" y=\""
      << y + 4 << "\">level " << level << (level > 4 ? " (difficult)" : "") << "</text>\n";
  }
  o << "<text x=\"" << kLeft << "\" y=\"" << height - 14
    << "\" fill=\"#555\">Scenes: green park, pink funfair, blue street, orange seaside; dashed: "
    << "difficult. Won attempts only; 100 % is the whole countdown.</text>\n</svg>\n";
  return o.str();
}

int report(std::vector<std::string> args) {
  double seedsWord = 0, attemptsWord = 0;
  const bool numbers = number(option(args, "--seeds", "40"), 1, 100000, seedsWord) &
                       number(option(args, "--attempts", "5"), 1, 1000, attemptsWord);
  const fs::path out = option(args, "--out", "docs/balance");
  const int seeds = int(seedsWord), maxAttempts = int(attemptsWord);
  if (!args.empty() || !numbers || seeds != seedsWord || maxAttempts != attemptsWord) {
    std::cerr << "sk-balance report [--seeds N] [--attempts K] [--out DIR]: N a whole number "
                 "from 1 to 100000, K from 1 to 1000\n";
    return 2;
  }
  std::map<std::tuple<int, int, int>, Cell> cells;  // (level, stage, skill)
  const auto started = Clock::now();
  double gameSeconds = 0;
  for (int level = 1; level <= 8; ++level)
    for (int k = 0; k < 2; ++k)
      for (int seed = 1; seed <= seeds; ++seed) {
        // The game's seed differs per level and seed; the bot's per seed and skill.
        Headless h{std::uint64_t(level) * 100000 + std::uint64_t(seed)};
        game::BotPlan plan;
        plan.levels = {level};
        plan.maxAttempts = maxAttempts;
        game::Bot bot(h.session(), kSkills[k].skill, plan, std::uint64_t(seed) * 2 + k);
        const rt::Time before = h.session().runtime().clock().now();
        playOut(h.session(), bot, rt::fromSeconds(3600));
        gameSeconds += rt::toSeconds(h.session().runtime().clock().now() - before);
        int lastStage = 0;
        for (const game::Attempt& a : bot.attempts()) {
          if (a.end == game::Attempt::End::Left) continue;
          Cell& c = cells[{level, a.stage, k}];
          if (a.stage != lastStage) ++c.runs;
          lastStage = a.stage;
          ++c.attempts;
          c.livesLost += a.livesLost;
          c.taps += a.taps;
          c.limitS = a.limitMs / 1000;
          if (a.end == game::Attempt::End::Full) {
            ++c.won;
            c.fillS.push_back(a.ms / 1000);
          }
        }
      }

  fs::create_directories(out);
  std::ofstream csv(out / "balance.csv");
  csv << "level,stage,skill,runs,attempts,won,share_won,limit_s,fill_median_s,fill_p90_s,"
         "fill_share_of_limit,lives_lost_per_attempt,taps_per_attempt,verdict\n";
  for (const auto& [key, c] : cells) {
    const auto [level, stage, k] = key;
    csv << level << "," << stage << "," << kSkills[k].name << "," << c.runs << "," << c.attempts
        << "," << c.won << "," << fixed(c.shareWon(), 3) << "," << c.limitS << ","
        << fixed(c.quantile(0.5), 2) << "," << fixed(c.quantile(0.9), 2) << ","
        << fixed(c.fillShare(), 3) << "," << fixed(c.perAttempt(c.livesLost), 3) << ","
        << fixed(c.perAttempt(c.taps), 2) << "," << (k == 0 ? verdict(c) : "") << "\n";
  }

  std::ofstream md(out / "balance.md");
  md << "# Balance report\n\n"
     << "Made by `tools/balance` (`sk-balance report --seeds " << seeds << " --attempts "
     << maxAttempts << "`): the autoplay bot played every level " << seeds
     << " times per skill, from its first stage on; a run gives up after " << maxAttempts
     << " failed attempts at one stage. Good player: " << kSkills[0].skill.reactionMs
     << " ms reaction, overlooks " << kSkills[0].skill.missChance * 100
     << " % of warnings; average player: " << kSkills[1].skill.reactionMs << " ms, "
     << kSkills[1].skill.missChance * 100 << " %. *Fill* is the median time from the couple's "
     << "appearance to the full meter (won attempts) and its share of the stage's countdown; "
     << "lives and taps are per attempt.\n\n"
     << "| level | stage | limit | good: won | fill | of limit | lives | taps | average: won | "
        "fill | of limit | lives | taps | verdict |\n"
     << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  std::vector<std::string> easy, impossible;
  for (int level = 1; level <= 8; ++level)
    for (int stage = 1; stage <= 4; ++stage) {
      const Cell& g = cells[{level, stage, 0}];
      const Cell& a = cells[{level, stage, 1}];
      const std::string v = verdict(g);
      const std::string name = std::to_string(level) + "." + std::to_string(stage);
      if (v == "too easy") easy.push_back(name);
      if (v == "impossible") impossible.push_back(name);
      md << "| " << level << " | " << stage << " | " << std::max(g.limitS, a.limitS) << " s";
      for (const Cell* c : {&g, &a})
        md << " | " << percent(c->attempts ? c->shareWon() : NAN) << " | "
           << (c->fillS.empty() ? "-" : fixed(c->quantile(0.5), 1) + " s") << " | "
           << percent(c->fillShare()) << " | " << fixed(c->perAttempt(c->livesLost), 2) << " | "
           << fixed(c->perAttempt(c->taps), 1);
      md << " | " << v << " |\n";
    }
  auto list = [](const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
    return v.empty() ? std::string("none") : s;
  };
  md << "\nVerdicts are for a good player. *Too easy*: wins at least " << kEasyShareWon * 100
     << " % of attempts, loses at most " << kEasyLives
     << " lives an attempt and fills the meter within " << kEasyFillShare * 100
     << " % of the limit. *Impossible*: wins less than " << kImpossibleShareWon * 100
     << " % of attempts. Stages are named level.stage.\n\n"
     << "- Too easy for a good player (" << easy.size() << "): " << list(easy) << "\n"
     << "- Impossible for a good player (" << impossible.size() << "): " << list(impossible)
     << "\n\n![Time to fill the meter against the limit](balance.svg)\n";
  std::ofstream(out / "balance.svg") << plot(cells, seeds);

  std::cout << "sk-balance: " << 8 * 2 * seeds << " runs, " << fixed(gameSeconds / 3600, 1)
            << " h of game time in " << fixed(secondsSince(started), 1) << " s; report in "
            << out.string() << "\n"
            << "too easy for a good player: " << list(easy) << "\n"
            << "impossible for a good player: " << list(impossible) << "\n";
  return 0;
}

// ---------------------------------------------------------------- speed

int speed(std::vector<std::string> args) {
  game::BotSkill skill;
  std::string why;
  if (!game::parseSkill(option(args, "--skill", "good"), skill, why) || !args.empty()) {
    std::cerr << (why.empty() ? "sk-balance speed [--skill S]" : why) << "\n";
    return 2;
  }
  std::cout << "level  game s   wall ms   x real time   tick us (game)   bot step us   "
               "bot share\n";
  for (int level = 1; level <= 8; ++level) {
    Headless h{std::uint64_t(level)};
    game::BotPlan plan;
    plan.levels = {level};
    game::Bot bot(h.session(), skill, plan, 1);
    rt::Runtime& r = h.session().runtime();
    const rt::Time before = r.clock().now();
    double tickS = 0, botS = 0;
    long ticks = 0;
    const auto started = Clock::now();
    while (!bot.done()) {
      const auto t0 = Clock::now();
      r.advanceTicks(1);
      const auto t1 = Clock::now();
      bot.step();
      tickS += std::chrono::duration<double>(t1 - t0).count();
      botS += std::chrono::duration<double>(Clock::now() - t1).count();
      ++ticks;
    }
    const double wall = secondsSince(started);
    const double game = rt::toSeconds(r.clock().now() - before);
    std::printf("%5d  %6.1f  %8.1f  %12.0f  %15.2f  %12.2f  %8.0f %%\n", level, game, wall * 1000,
                game / wall, tickS / double(ticks) * 1e6, botS / double(ticks) * 1e6,
                100 * botS / (tickS + botS));
  }
  return 0;
}

// ---------------------------------------------------------------- soak

int soak(std::vector<std::string> args) {
  double minutes = 0;
  if (!number(option(args, "--minutes", "60"), 0.01, 100000, minutes) || !args.empty()) {
    std::cerr << "sk-balance soak [--minutes M]: M minutes of game time, 0.01 to 100000\n";
    return 2;
  }
  Headless h(7);
  game::BotPlan plan;
  for (int round = 0; round < 1000; ++round)
    for (int level = 1; level <= 8; ++level) plan.levels.push_back(level);
  game::Bot bot(h.session(), game::BotSkill::good(), plan, 7);
  rt::Runtime& r = h.session().runtime();
  const rt::Time start = r.clock().now();
  std::vector<long long> heap;    // at each level start, bytes the program holds
  std::vector<int> levels;        // the level of each start
  heap.reserve(100000);           // (so that these two do not grow under the figures)
  levels.reserve(100000);
  std::size_t requests = 0, attempts = 0;
  std::cout << "entry  level  game min  held bytes  malloc use  requests  attempts (taken so far)\n";
  bot.onLevelEntered = [&](int level) {
    requests += h.session().log().take().size();
    attempts += bot.takeAttempts().size();
    malloc_trim(0);  // free chunks held in the fast bins count as in use otherwise
    heap.push_back(liveBytes.load());
    levels.push_back(level);
    std::printf("%5zu  %5d  %8.1f  %10lld  %10zu  %8zu  %8zu\n", heap.size(), level,
                rt::toSeconds(r.clock().now() - start) / 60, heap.back(),
                mallinfo2().uordblks, requests, attempts);
  };
  playOut(h.session(), bot, rt::fromSeconds(minutes * 60));
  // The same level's starts compared, from its second start on: the first
  // round pays once for what then lives on (the paths the bot has pressed,
  // the first use of each screen).
  std::printf("%zu levels entered, %zu completed in %.1f min of game time\n", heap.size(),
              bot.completed().size(), rt::toSeconds(r.clock().now() - start) / 60);
  for (int level = 1; level <= 8; ++level) {
    long long second = 0, last = 0, lo = 0, hi = 0;
    std::size_t visits = 0;
    for (std::size_t i = 0; i < heap.size(); ++i) {
      if (levels[i] != level || ++visits < 2) continue;
      if (visits == 2) second = lo = hi = heap[i];
      last = heap[i];
      lo = std::min(lo, heap[i]);
      hi = std::max(hi, heap[i]);
    }
    if (visits > 2)
      std::printf("level %d: starts 2-%zu hold %lld -> %lld bytes (%+lld; all within %lld)\n",
                  level, visits, second, last, last - second, hi - lo);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string what = args.empty() ? "" : args.front();
  if (!args.empty()) args.erase(args.begin());
  if (what == "report") return report(args);
  if (what == "speed") return speed(args);
  if (what == "soak") return soak(args);
  if (what == "--help" || what == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
