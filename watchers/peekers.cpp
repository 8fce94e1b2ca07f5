// The peekers of scenes 2-4: the announcement by the indicator, the showing
// of the announced peeker, the press that sends it away and the random wait
// before the next announcement.
#include <cmath>

#include "art/layout.h"
#include "runtime/runtime.h"
#include "watchers/stage_watchers.h"

namespace watchers {

using namespace frames;  // the watchers show the art's frames

namespace {

// The peeker at position `at` of the order, or 0 when there is none there
// (a position outside the order, or an entry that names no peeker: the
// indicator's spots are indexed by it).
int peekerAt(const level::WatchState& w) {
  const double at = w.peekerPosition;
  if (!(at >= 0) || at != std::floor(at) || at >= static_cast<double>(w.peekerOrder.size())) return 0;
  const int p = w.peekerOrder[static_cast<std::size_t>(at)];
  return p >= 1 && p <= level::kPeekers ? p : 0;
}

}  // namespace

rt::Handler StageWatchers::peekerHandler() {
  std::weak_ptr<const void> life = port_.clip().lifeToken();
  return rt::Handler(this, "peeker press", [this, life](rt::Event&) {
    if (!life.expired()) pressPeeker();
  });
}

rt::Clip* StageWatchers::peeker(int number) const {
  if (number < 1 || number > level::kPeekers) return nullptr;
  return port_.clip().childAs<rt::Clip>("man" + std::to_string(number));
}

// Arming replaces the interval held before.
void StageWatchers::armPeekerInterval(double ms) {
  rt::Scheduler& clock = port_.clip().runtime().clock();
  level::WatchState& w = port_.state();
  clock.cancel(w.peekerInterval);
  w.peekerInterval = clock.every(ms, [this] { announce(); }, rt::Guard(port_.clip().lifeToken()));
}

// A run of the peeker interval: nothing off "play" or while paused (the
// interval goes on); otherwise the indicator plays at the next peeker's spot
// and the interval stops until a press arms it again.
void StageWatchers::announce() {
  if (!port_.onPlayFrame() || port_.paused()) return;
  level::WatchState& w = port_.state();
  const int p = peekerAt(w);
  if (!p) return;
  auto* ind = port_.clip().childAs<rt::Clip>("indicator_mcc");
  if (ind && rows_.peekerSpots) {
    const layout::Place& spot = rows_.peekerSpots[p - 1];
    ind->x = spot.x;
    ind->y = spot.y;
    ind->gotoAndPlay(kAnnounceFirst);
  }
  port_.clip().runtime().clock().cancel(w.peekerInterval);
}

// The end of the announce run, whatever the state of the level.
void StageWatchers::showAnnouncedPeeker() {
  if (auto* ind = port_.clip().childAs<rt::Clip>("indicator_mcc")) {
    ind->x = layout::kIndicatorParking.x;
    ind->y = layout::kIndicatorParking.y;
  }
  level::WatchState& w = port_.state();
  const int p = peekerAt(w);
  rt::Clip* man = peeker(p);
  if (!man || man->currentFrame() != kPeekerIdle) return;  // not idle: the cycle ends here
  w.peekerWatching = true;
  shownPeeker_ = p;
  man->gotoAndStop(kPeekerShown);
  if (rt::DisplayObject* hit = man->child("hit")) {
    hit->buttonMode = true;
    hit->on(rt::EventType::Press, peekerHandler());
  }
  w.peekerPosition += 1;
  if (w.peekerPosition >= port_.stageTuning().peekers.value_or(0)) w.peekerPosition = 0;
}

// A press on a peeker's `hit`: the peeker shown last is sent away (if it
// still watches and the stage is on "play"); in every case the next
// announcement comes after k units, k = round(r * spread + base) of the
// stage's tuning.
void StageWatchers::pressPeeker() {
  level::WatchState& w = port_.state();
  if (w.peekerWatching && port_.onPlayFrame()) {
    if (rt::Clip* man = peeker(shownPeeker_)) {
      const PeekerReaction& r = rows_.reactions[static_cast<std::size_t>(shownPeeker_ - 1)];
      if (r.pose) man->gotoAndStop(kPeekerAwayPose);
      else man->gotoAndPlay(r.exitFrom);
      if (rt::DisplayObject* hit = man->child("hit")) {
        hit->buttonMode = false;
        hit->off(rt::EventType::Press, peekerHandler());
      }
    }
    w.peekerWatching = false;
  }
  const level::StageTuning& tuning = port_.stageTuning();
  const double r = port_.clip().runtime().random().next();
  const double units =
      std::floor(r * tuning.reannounceSpreadUnits + tuning.reannounceBaseUnits + 0.5);
  armPeekerInterval(units * port_.levelRules().peekerUnitMs);
}

}  // namespace watchers
