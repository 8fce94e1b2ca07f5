/*
 * Plays the game by pressing and releasing the stage's pointer, and keeps a record of how each
 * stage attempt ended. step() is meant to run once after each tick: it takes a fresh sight, lets
 * tally() do its bookkeeping from it, stores it in a ring, then decides from an older sight so
 * that the bot reacts late, as a person does. play() handles a running level and navigate() every
 * other screen; both act through tap(), hold() and letGo(), which share one pointer. tally() also
 * moves the plan on and sets the reason for stopping.
 */
#include "main/bot.h"

#include <algorithm>

#include "art/frames.h"
#include "main/console_names.h"
#include "main/reach.h"
#include "runtime/fields.h"

namespace game {

namespace {

// The tap area of a watcher of the running level.
std::string hitOf(const char* watcher) { return std::string("level.") + watcher + ".hit"; }

bool isSelect(Screen s) { return s == Screen::EasySelect || s == Screen::DifficultSelect; }

}  // namespace

const char* endName(Attempt::End e) {
  switch (e) {
    case Attempt::End::Full:
      return "full";
    case Attempt::End::Caught:
      return "caught";
    case Attempt::End::TimeUp:
      return "time";
    case Attempt::End::Left:
      return "left";
  }
  return "left";
}

// The ring holds one sight per step. A reaction of 10.5 ticks needs the sight from 11 steps back,
// so 12 entries with the newest: 10 after the division cuts the half, plus 2. reaction_ has to be
// declared before seen_, because members are initialised in declaration order.
Bot::Bot(Session& session, BotSkill skill, BotPlan plan, std::uint64_t seed)
    : session_(session),
      skill_(skill),
      plan_(std::move(plan)),
      random_(seed),
      reaction_(rt::fromMs(skill.reactionMs)),
      seen_(static_cast<std::size_t>(reaction_ / rt::kUnitsPerTick) + 2) {
  climbDifficult_ = plan_.climb && (random_() & 1);
  if (!plan_.climb && plan_.levels.empty()) stopped_ = "played";
}

// ---------------------------------------------------------------- perceiving

const Sight& Bot::perceived() const {
  // The newest sight at least a reaction old (the oldest kept, at first).
  const std::size_t n = seen_.size();
  // Goes from the newest sight backwards, so the first one old enough is the newest such. Adding n
  // keeps the unsigned index from wrapping below zero: slot 1, three back, in a ring of 12 is slot
  // 10.
  for (std::size_t back = 0; back < seenCount_; ++back) {
    const Sight& s = seen_[(seenAt_ + n - back) % n];
    if (s.at <= now_ - reaction_) return s;
  }
  return seen_[(seenAt_ + n - (seenCount_ - 1)) % n];
}

// Chance is drawn once, as a warning begins, and holds until the next one begins. A draw at every
// step would make long warnings almost impossible to overlook: at 0.1, five steps in a row come to
// 0.00001.
void Bot::noteWarnings(const Sight& p) {
  std::bernoulli_distribution overlook(skill_.missChance);
  for (std::size_t i = 0; i < 6; ++i) {
    const Walker f = p.walkers[i].frame;
    if (f == Walker::Turn && lastWalker_[i] != Walker::Turn) overlookedTurn_[i] = overlook(random_);
    lastWalker_[i] = f;
  }
  if (p.announcing && !lastAnnouncing_) overlookedAnnouncement_ = overlook(random_);
  lastAnnouncing_ = p.announcing;
}

// ---------------------------------------------------------------- the step

void Bot::step() {
  now_ = session_.runtime().clock().now();
  const Sight sight = look(session_);
  // Works on the undelayed sight, so times and counts carry no reaction lag. It comes before the
  // done() check because it can end the run itself.
  tally(sight);
  seenAt_ = (seenAt_ + 1) % seen_.size();
  seen_[seenAt_] = sight;
  seenCount_ = std::min(seenCount_ + 1, seen_.size());
  if (done()) {
    if (holding_) letGo();
    return;
  }
  const Sight& p = perceived();
  if (p.screen == Screen::Game && !leaving_)
    play(p);
  else
    navigate(p);
}

// ---------------------------------------------------------------- deciding

int Bot::wantedLevel(const Sight& p) {
  if (!plan_.climb) return nextInPlan_ < plan_.levels.size() ? plan_.levels[nextInPlan_] : 0;
  // A climb plays the highest open level of its mode.
  const int first = climbDifficult_ ? 5 : 1;
  // The badges matter only on the wanted mode's own select screen. Elsewhere the mode's first
  // level is enough, since navigate() then only asks whether the level is above 4.
  if (p.screen != (climbDifficult_ ? Screen::DifficultSelect : Screen::EasySelect)) return first;
  int best = first;
  for (int n = first; n < first + 4; ++n)
    if (p.badgeOpen[static_cast<std::size_t>(n - 1)]) best = n;
  return best;
}

void Bot::navigate(const Sight& p) {
  if (holding_) letGo();
  if (p.advert) {
    tap("ads.interstitial.close_btn");
    return;
  }
  const int want = wantedLevel(p);
  switch (p.screen) {
    case Screen::Preloader:
    case Screen::HandOver:
      break;
    case Screen::Title:
      tap("main.play_btn");
      break;
    case Screen::ModeChoice:
      tap(want > 4 ? "main.diff" : "main.easy");
      break;
    case Screen::EasySelect:
    case Screen::DifficultSelect: {
      const bool here = (want > 4) == (p.screen == Screen::DifficultSelect);
      if (here) {
        if (!p.badgeOpen[static_cast<std::size_t>(want - 1)]) {
          stopped_ = "level " + std::to_string(want) + " is locked";
          return;
        }
        // level_ changes only when the press went out; tally() uses it to name the level once the
        // game screen appears.
        if (tap("main.leve" + std::to_string(want))) level_ = want;
        return;
      }
      // No way leads from one select screen to the other but through a
      // level's home button: into the first level here, and out again.
      const int first = p.screen == Screen::EasySelect ? 1 : 5;
      if (tap("main.leve" + std::to_string(first))) {
        level_ = first;
        // Makes step() keep navigating inside the level, and tally() count neither an attempt nor
        // a completion for this visit.
        leaving_ = true;
      }
      break;
    }
    case Screen::Game:  // only to leave it
      if (p.homePanelUp)
        tap("level.home_p.yes_btn");
      else
        tap("level.home_mc");
      break;
    case Screen::End:
      // With the plan used up the wanted level is 0, and the bot stays on this screen.
      if (plan_.climb || want) tap("main.playagain_btn");
      break;
  }
}

void Bot::play(const Sight& p) {
  if (p.advert) {
    if (holding_) letGo();
    tap("ads.interstitial.close_btn");
    return;
  }
  if (p.stagePanelUp || p.failPanelUp) {
    if (holding_) letGo();
    if (p.stagePanelUp)
      tap("level.level_pan.next_btn");
    else
      tap("level.levelfail.try_btn");
    return;
  }
  noteWarnings(p);
  // Every watcher that looks, or is about to: let go; tap one that looks
  // and can be reached (the next one while the last tapped one may still
  // look only because the bot sees it late).
  bool warned = p.edgeMark[0] || p.edgeMark[1] || (p.announcing && !overlookedAnnouncement_);
  // Room for six walkers and three peekers, so count cannot run past the end.
  std::array<const char*, 9> targets{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const WalkerSight& w = p.walkers[i];
    const bool watching = w.frame == Walker::Look || w.alert;
    // A turning walker makes the bot let go but is no target yet. An overlooked turn stops
    // counting as overlooked protection once the walker looks.
    if (watching || (w.frame == Walker::Turn && !overlookedTurn_[i])) warned = true;
    if (watching && w.inView) targets[count++] = kWalkerNames[i];
  }
  for (std::size_t i = 0; i < 3; ++i)
    if (p.peekers[i] == Peek::Shown) {
      warned = true;
      targets[count++] = kPeekerNames[i];
    }
  if (warned) {
    if (holding_) letGo();
    for (std::size_t t = 0; t < count; ++t)
      if (tap(hitOf(targets[t]))) {
        ++attempt_.taps;
        break;
      }
    return;
  }
  if (holding_) {
    // Something else ended the kiss (a catch, the full meter): let go.
    if (p.at > heldSince_ && p.couple != Couple::Kiss) letGo();
    return;
  }
  if ((p.couple == Couple::Idle || p.couple == Couple::Caught) && !p.blocked) hold("level.char_mc");
}

// ---------------------------------------------------------------- acting

std::optional<rt::Point> Bot::aimAt(const std::string& path) {
  // Looked up afresh for every press, so the aim follows where the item is now, not where the
  // delayed sight had it.
  rt::DisplayObject* item = ConsoleNames(session_).item(path);
  if (!item) return std::nullopt;
  return reachablePoint(session_.runtime().stage(), *item, canvasOnRoot(session_));
}

bool Bot::tap(const std::string& path) {
  auto last = pressedAt_.find(path);
  // Not again before the bot can have seen what the last press did.
  if (last != pressedAt_.end() && now_ < last->second + reaction_ + 2 * rt::kUnitsPerTick)
    return false;
  const std::optional<rt::Point> at = aimAt(path);
  // A press that finds no reachable point is not recorded, so the next step may try again at once.
  if (!at) return false;
  rt::Stage& stage = session_.runtime().stage();
  // Down and up happen within one step. Callers let go of a hold first, or this release would end
  // it while holding_ still said otherwise.
  stage.pointerDown(at->x, at->y);
  stage.pointerUp(at->x, at->y);
  pressedAt_[path] = now_;
  return true;
}

bool Bot::hold(const std::string& path) {
  const std::optional<rt::Point> at = aimAt(path);
  if (!at) return false;
  session_.runtime().stage().pointerDown(at->x, at->y);
  holding_ = true;
  heldSince_ = now_;
  return true;
}

void Bot::letGo() {
  rt::Stage& stage = session_.runtime().stage();
  stage.pointerUp(stage.pointer().x, stage.pointer().y);
  holding_ = false;
}

// ---------------------------------------------------------------- measuring

double Bot::stageLimitMs(int stage) {
  // Only written down in the tally: the stage's `levelTime`, the `stage`-th
  // row of the console's `levelArray` (row 0 is empty).
  std::string json;
  if (!ConsoleNames(session_).get("level.levelArray", json)) return 0;
  const std::string key = "\"levelTime\":";
  std::size_t at = 0;
  // Each pass moves just beyond the next key, so stage 2 stops at the second levelTime. A value of
  // 60 there gives 60000 ms; a missing row or unreadable number gives 0.
  for (int row = 0; row < stage; ++row) {
    at = json.find(key, at);
    if (at == std::string::npos) return 0;
    at += key.size();
  }
  const std::size_t end = json.find_first_of(",}", at);
  double seconds = 0;
  if (!rt::parseNumber(std::string_view(json).substr(at, end - at), seconds)) return 0;
  return seconds * 1000;
}

void Bot::closeAttempt(Attempt::End end) {
  attempt_.end = end;
  attempt_.ms = rt::toMs(now_ - attemptStart_);
  attempts_.push_back(attempt_);
  attemptOpen_ = false;
}

// Compares the new sight with the previous one, so each change is acted on once, in the step where
// it shows.
void Bot::tally(const Sight& s) {
  const Sight& before = previous_;
  if (s.screen == Screen::Game && before.screen != Screen::Game) {
    stage_ = 1;
    failuresAtStage_ = 0;
    attemptOpen_ = false;
    if (onLevelEntered && !leaving_) onLevelEntered(level_);
  }
  if (s.screen != Screen::Game && before.screen == Screen::Game) {
    if (attemptOpen_) closeAttempt(Attempt::End::Left);
    if (leaving_) {
      leaving_ = false;
    } else if (level_ && (isSelect(s.screen) || s.screen == Screen::End)) {
      // The level's return screen: it is complete.
      completed_.push_back(level_);
      if (plan_.climb) {
        // Finishing the last level of a mode sends the climb to the other mode.
        if (level_ == 4 || level_ == 8) climbDifficult_ = !climbDifficult_;
      } else if (++nextInPlan_ >= plan_.levels.size()) {
        stopped_ = "played";
      }
    }
  }
  if (s.screen == Screen::Game && !leaving_) {
    // Opens only as the couple appears, so after a failure the couple must have been absent again
    // before the next attempt counts.
    if (!attemptOpen_ && s.couple != Couple::Absent && before.couple == Couple::Absent &&
        !s.stagePanelUp && !s.failPanelUp) {
      attemptOpen_ = true;
      attempt_ = Attempt{};
      attempt_.level = level_;
      attempt_.stage = stage_;
      attempt_.limitMs = stageLimitMs(stage_);
      attemptStart_ = now_;
    }
    if (attemptOpen_) {
      // The highest count seen is kept, even if the display drops back before the attempt closes.
      attempt_.livesLost = std::max(attempt_.livesLost, s.livesGone);
      if (s.meter >= frames::kMeterFull && before.meter < frames::kMeterFull) {
        // Closed before stage_ goes up, so the record keeps the stage that was just filled.
        closeAttempt(Attempt::End::Full);
        ++stage_;
        failuresAtStage_ = 0;
      } else if (s.failPanelUp && !before.failPanelUp) {
        closeAttempt(attempt_.livesLost >= 3 ? Attempt::End::Caught : Attempt::End::TimeUp);
        // A maxAttempts of 0 means no limit, and failures are then not counted. With 5, the fifth
        // failure at one stage stops the run.
        if (plan_.maxAttempts && ++failuresAtStage_ >= plan_.maxAttempts)
          stopped_ = "gave up at level " + std::to_string(level_) + " stage " +
                     std::to_string(stage_) + " after " + std::to_string(failuresAtStage_) +
                     " attempts";
      }
    }
  }
  // Has to come last: before refers to this same object.
  previous_ = s;
}

}  // namespace game
