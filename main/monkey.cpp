/*
 * Turns what the display tree shows into console lines, and runs such lines against a live
 * session. The generator looks over the items that take a press, picks one at random with a
 * leaning towards winning, and answers with one line of text. Between calls it remembers whether
 * the pointer is down, whether it is on the couple and whether the app is active, so its lines
 * have to run in the order they were made. The live player hands them to a console between frames
 * and turns waits into due times. The tally compares the game's names after a line with those it
 * kept from the line before.
 */
#include "main/monkey.h"

#include <cmath>

#include "main/console.h"
#include "main/console_names.h"
#include "main/reach.h"
#include "main/recorder.h"
#include "runtime/fields.h"
#include "runtime/json.h"

namespace game {

namespace {

// Items that take a press now: shown, with a press or click handler or
// marked as a button, and of some size on the screen.
void pressables(rt::DisplayObject& o, std::vector<rt::DisplayObject*>& out) {
  // Returning before the recursion leaves out the whole subtree: a visible child of a hidden
  // parent is not on the screen either.
  if (!o.visible) return;
  if (o.hasListener(rt::EventType::Press) || o.hasListener(rt::EventType::Click) || o.buttonMode)
    if (!o.boundsIn(nullptr).empty()) out.push_back(&o);
  for (const auto& c : o.children()) pressables(*c, out);
}

}  // namespace

std::vector<std::string> Monkey::setUp(std::uint64_t seed, Session& s) {
  std::vector<std::string> lines;
  auto open = [&s](const char* name, double last) {
    std::string json;
    double v = 0;
    return ConsoleNames(s).get(name, json) && rt::parseNumber(json, v) && v >= last;
  };
  // Progress that is missing or does not parse as a number counts as not open. The seed goes last,
  // after any relaunch, so that it applies to the session the run then plays.
  if (!open("main.selectCnt", 4) || !open("main.selectCnt1", 8))
    lines = {"store-set selectCnt 4", "store-set selectCnt1 8", "relaunch"};
  lines.push_back("seed " + std::to_string(seed));
  return lines;
}

std::string Monkey::at(const char* verb, Session& s, double x, double y) {
  // Points are picked in stage coordinates, but the console's lines carry the shell's own, so that
  // a scaled or shifted shell still gets the press in the right place.
  const rt::Point d = s.shell().globalToLocal({x, y});
  return std::string(verb) + " " + rt::jsonNumber(d.x) + " " + rt::jsonNumber(d.y);
}

std::string Monkey::waitLine(bool holding) {
  // Mostly a few frames, sometimes seconds (a held kiss, a watcher's turn),
  // now and then long enough for a countdown to run out.
  const double r = uniform(0, 1);
  double ms;
  // The first band takes 80% of the waits in a hold and 60% otherwise. The last two keep their
  // shares of 6.7% and 0.3%, so a hold only takes from the 200 to 1500 ms band.
  if (r < (holding ? 0.8 : 0.6))
    ms = std::floor(uniform(0, 200));
  else if (r < 0.93)
    ms = std::floor(uniform(200, 1500));
  else if (r < 0.997)
    ms = std::floor(uniform(1500, 8000));
  else
    ms = std::floor(uniform(8000, 90000));
  if (chance(0.1)) ms += std::floor(uniform(0, 1000)) / 1000;  // off the frame grid
  return "wait " + rt::jsonNumber(ms);
}

std::string Monkey::pressOn(Session& s, rt::DisplayObject& o) {
  rt::Stage& st = s.runtime().stage();
  const rt::Rect b = o.boundsIn(nullptr);
  // The bounds are a rectangle, and the item may not fill it or may lie under another, so a random
  // point can miss. After six misses the empty string tells press() to try something else.
  for (int i = 0; i < 6; ++i) {
    const rt::Point p{uniform(b.x, b.x + b.w), uniform(b.y, b.y + b.h)};
    if (reaches(st, o, p)) return at("pressat", s, p.x, p.y);
  }
  return {};
}

std::string Monkey::press(Session& s) {
  rt::Stage& st = s.runtime().stage();
  std::vector<rt::DisplayObject*> items;
  pressables(st, items);
  // A player's choice first: the panel's button, a watcher that looks, the couple.
  rt::DisplayObject* panel = nullptr;
  rt::DisplayObject* couple = nullptr;
  std::vector<rt::DisplayObject*> watchers;
  for (rt::DisplayObject* o : items) {
    if (o->name == "next_btn" || o->name == "try_btn" || o->name == "close_btn")
      panel = o;
    else if (o->name == "hit" && o->buttonMode)
      watchers.push_back(o);
    else if (o->name == "char_mc")
      couple = o;
  }
  rt::DisplayObject* pick = nullptr;
  // (Rarely anything else while a stage runs: a level takes minutes to win.)
  if (chance(couple ? 0.97 : 0.75)) {
    // The choices are tried in turn, and a failed chance falls through to the next. With a couple
    // and a panel both up, the panel is picked in 0.97 * 0.6, about 58%, of the calls.
    if (panel && chance(0.6))
      pick = panel;
    else if (!watchers.empty() && chance(0.9))
      pick = watchers[std::uniform_int_distribution<std::size_t>(0, watchers.size() - 1)(random_)];
    else if (couple && chance(0.95))
      pick = couple;
  }
  // Only the first try uses the preferred item; once that cannot be reached, the others draw from
  // the whole list. An empty list goes straight to a press anywhere.
  for (int tries = 0; tries < 4 && !items.empty(); ++tries) {
    if (!pick)
      pick = items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random_)];
    std::string line = pressOn(s, *pick);
    if (!line.empty()) {
      // next() reads this to tell a kiss from a plain press, so it is set from the item really
      // pressed, not from the one first preferred.
      onCouple_ = pick == couple;
      return line;
    }
    pick = nullptr;
  }
  onCouple_ = false;
  return at("pressat", s, uniform(0, st.fullScreenWidth), uniform(0, st.fullScreenHeight));
}

std::string Monkey::next(Session& s) {
  rt::Stage& st = s.runtime().stage();
  auto anywhere = [&](const char* verb) {
    return at(verb, s, uniform(0, st.fullScreenWidth), uniform(0, st.fullScreenHeight));
  };
  // One draw decides the branch below, its thresholds being cumulative: 0.36 then 0.38 means 36%
  // and 2%. The held branch compares the same draw with its chance to let go.
  const double r = uniform(0, 1);
  if (down_) {
    // Held: a kiss goes on until the couple is caught or a watcher looks;
    // any other press lets go soon (a click), later (a hold), or elsewhere.
    double letGo = 0.45;
    if (onCouple_) {
      std::vector<rt::DisplayObject*> items;
      pressables(st, items);
      bool looked = false, caught = false;
      for (rt::DisplayObject* o : items) {
        if (o->name == "hit" && o->buttonMode) looked = true;
        if (auto* cl = dynamic_cast<rt::Clip*>(o);
            cl && o->name == "char_mc" && cl->currentFrame() == 3)
          caught = true;
      }
      // At 0.04 a kiss lasts about 25 events on average; at 0.6 it ends within two or so.
      letGo = caught || looked ? 0.6 : 0.04;
    }
    if (r < letGo) {
      down_ = onCouple_ = false;
      return chance(0.9) ? std::string("release") : anywhere("releaseat");
    }
    const double q = uniform(0, 1);
    if (q < 0.04) return anywhere("moveat");
    // A second press without a release in between: the pointer stays down, and onCouple_ keeps its
    // value.
    if (q < 0.06) return anywhere("pressat");
    if (q < 0.15) return "ticks " + std::to_string(1 + int(uniform(0, 3)));
    return waitLine(onCouple_);
  }
  if (r < 0.36) {
    down_ = true;
    return press(s);
  }
  if (r < 0.38) {
    down_ = true;
    onCouple_ = false;
    return anywhere("pressat");
  }
  // The range runs 50 units past each edge, so the pointer also leaves the stage.
  if (r < 0.41)
    return at("moveat", s, uniform(-50, st.fullScreenWidth + 50),
              uniform(-50, st.fullScreenHeight + 50));
  // A release with no press before it, as the pointer is up here.
  if (r < 0.42) return anywhere("releaseat");
  if (r < 0.5) return "ticks " + std::to_string(1 + int(uniform(0, 5)));
  if (r < 0.506) {
    active_ = !active_;
    return active_ ? "activate" : "deactivate";
  }
  if (r < 0.511) return "ad-ready";
  if (r < 0.5113) {
    active_ = true;  // a new start is in the foreground
    down_ = onCouple_ = false;
    return "relaunch";
  }
  return waitLine(false);
}

void MonkeyTally::after(Session& s, const std::string& line) {
  if (line == "relaunch") ++relaunches_, level_.clear();
  ConsoleNames n(s);
  std::string json;
  const std::string now =
      n.get("main.bgClip", json) && json != "null" ? json.substr(1, json.size() - 2) : "";
  double done = 1;
  if (n.get("level.level_inc", json)) rt::parseNumber(json, done);
  const bool failing = n.get("level.endVar", json) && json == "true";
  rt::DisplayObject* lv = n.item("level");
  // The token stands for the object's lifetime, so two visits to a level of the same class can be
  // told apart.
  const void* life = lv ? lv->lifeToken().lock().get() : nullptr;
  // Expiry is tested before the addresses are compared, because a new level may be given the
  // address of a freed one. With no level the token is empty and counts as expired, so this branch
  // also runs then and counts nothing.
  if (now != level_ || levelLife_.expired() || levelLife_.lock().get() != life) {
    levelLife_ = lv ? lv->lifeToken() : std::weak_ptr<const void>();
    level_ = now;
    if (!now.empty()) ++levels_[now].entered;
  } else if (!now.empty()) {
    Counts& c = levels_[now];
    if (done > stagesDone_) {
      // Counts the difference, so a jump from 2 to 4 between two lines is two stages won.
      c.won += std::uint64_t(done - stagesDone_);
      if (done >= 5 && stagesDone_ < 5) ++c.completed;
    }
    // Only the change from false to true counts; the flag may stay up over many lines.
    if (failing && !failing_) ++c.failed;
  }
  // Kept on a new visit too, so that its starting values are the base and are not counted as wins
  // or failures.
  stagesDone_ = done;
  failing_ = failing;
}

std::string MonkeyTally::json() const {
  std::string out = "\"relaunches\":" + std::to_string(relaunches_) + ",\"levels\":{";
  bool first = true;
  for (const auto& [cls, c] : levels_) {
    out += (first ? "" : ",") + rt::jsonString(cls) + ":{\"entered\":" + std::to_string(c.entered) +
           ",\"stagesWon\":" + std::to_string(c.won) +
           ",\"stagesFailed\":" + std::to_string(c.failed) +
           ",\"completed\":" + std::to_string(c.completed) + "}";
    first = false;
  }
  return out + "}";
}

LiveMonkey::LiveMonkey(Session& session, std::uint64_t seed, std::uint64_t events, bool fast,
                       std::ostream& out, std::ostream& diag, Recorder* recorder,
                       std::function<void(bool)> lifecycle)
    : session_(session),
      monkey_(seed),
      lifecycle_(std::move(lifecycle)),
      left_(events),
      fast_(fast) {
  // The console's way to get a fresh session gives back the running one, as the window cannot
  // start another.
  console_ = std::make_unique<Console>(
      session, [&session]() -> Session& { return session; }, out, diag);
  console_->setRecorder(recorder);
  console_->line("invariants on");
  for (const std::string& line : Monkey::setUp(seed, session))
    if (line != "relaunch") setUp_.push_back(line);
}

// Defined here, where Console is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
LiveMonkey::~LiveMonkey() = default;

bool LiveMonkey::step() {
  rt::Scheduler& clock = session_.runtime().clock();
  // A few events a frame at most (one, fast): the frames go on between them.
  for (int n = 0; n < (fast_ ? 1 : 8) && !ended_ && clock.now() >= due_; ++n) {
    std::string line;
    // Set-up lines run first and do not use up the event count.
    if (!setUp_.empty()) {
      line = setUp_.front();
      setUp_.erase(setUp_.begin());
    } else {
      // A relaunch is drawn again, and so does not count as an event either.
      do line = monkey_.next(session_);
      while (line == "relaunch");
      // Set before the last event runs, which still goes through below. A count that starts at 0
      // is never decremented, so the run has no end.
      if (left_ && --left_ == 0) ended_ = true;
    }
    // Its waits are the window's time going by, not steps of the clock.
    double amount = 0;
    const bool isWait = line.rfind("wait ", 0) == 0, isTicks = line.rfind("ticks ", 0) == 0;
    if (!fast_ && (isWait || isTicks)) {
      const std::string word = line.substr(line.find(' ') + 1);
      rt::parseNumber(word, amount);
      // Counted from the present time, not from the old due time. "ticks 3" puts the next event
      // three ticks ahead, and the loop then stops until a later frame reaches it.
      due_ = clock.now() + (isWait ? rt::fromMs(amount) : rt::Time(amount) * rt::kUnitsPerTick);
      continue;
    }
    if (lifecycle_ && (line == "activate" || line == "deactivate")) {
      lifecycle_(line == "activate");
      line = "wait 0";  // (a line that changes nothing: the invariants, after the event)
    }
    // A failed line ends the run at once, even with events left.
    if (!console_->line(line) || console_->failed()) broken_ = ended_ = true;
  }
  return !ended_;
}

}  // namespace game
