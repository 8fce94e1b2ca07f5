// The stage clear-down and the hold of the onlookers.
//
// The clear-down ends a stage's running state, in this order: the watcher
// flags cleared, the countdown and the peeker interval cancelled, the
// play-time clock cancelled, the meter stopped, the couple disarmed, the
// release and the pause button unbound, the onlookers' steps unbound. It
// leaves bound the home, mute and resume buttons and the panels' buttons, and
// leaves unchanged the pause flag, the failure latch, the stage counters and
// every one-shot step already scheduled. Running it twice is running it once.
#include "level/level.h"

namespace level {

void Level::clearDown() {
  watchState.clearFlags(scene.hasPeekers);
  watchers_->clearDown();
  runtime().clock().cancel(clocks.countdown);
  runtime().clock().cancel(watchState.peekerInterval);
  shell_.stopPlayTimer();
  stopMeter();
  if (rt::Clip* c = couple()) {
    c->buttonMode = false;
    c->off(rt::EventType::Press, rt::Handler(this, &Level::pressCouple));
  }
  runtime().stage().off(rt::EventType::Release, rt::Handler(this, &Level::releaseCouple));
  if (auto* p = item("pause_mc")) p->off(rt::EventType::Press, rt::Handler(this, &Level::togglePause));
  watchers_->stopSteps();
  flow.phase = StagePhase::Ended;
}

// Unbinds both onlookers' steps and holds their pictures still (failure,
// completion, pause, home).
void Level::holdOnlookers() {
  watchers_->stopSteps();
  watchers_->freeze();
}

}  // namespace level
