// The kiss meter, the lives and the stage failure.
//
// A press on the couple kisses and binds the meter's per-tick step; a release
// anywhere stops it. Every tick of kissing scores 1 and fills the meter by the
// stage's meter frames per tick; its full frame (90) wins the stage. A tick with a watcher looking
// catches the couple: the kiss stops, one life icon shrinks away, and the third
// loss fails the stage 1000 ms later. A press while the couple already kisses
// (a release that never came) with a watcher looking also counts a life, but
// shrinks no icon and clears nothing down.
#include <string>

#include "art/frames.h"
#include "art/layout.h"
#include "level/level.h"

namespace level {

namespace {

using namespace frames;
using layout::kPanelSlideSeconds;

constexpr double kLives = 3;
constexpr double kLifeShrinkSeconds = 1.0;
constexpr double kFailDelayMs = 1000;

}  // namespace

void Level::pressCouple(rt::Event&) {
  rt::Clip* c = couple();
  if (!c) return;
  const int f = c->currentFrame();
  if (f == kCoupleIdle || f == kCoupleCaught) {
    c->gotoAndStop(kCoupleKissing);
    if (auto* m = meterClip()) m->on(rt::EventType::EnterFrame, rt::Handler(this, &Level::meterTick));
  } else if (f == kCoupleKissing && watchState.anyoneWatching(scene.hasPeekers)) {
    stopMeter();
    c->gotoAndStop(kCoupleCaught);
    if (meter.livesLost < kLives) {
      meter.livesLost += 1;
    } else if (!flow.failing) {
      flow.failing = true;
      later(kFailDelayMs, &Level::fail);
    }
  }
}

void Level::releaseCouple(rt::Event&) {
  rt::Clip* c = couple();
  if (c && c->currentFrame() == kCoupleKissing) {
    c->gotoAndStop(kCoupleIdle);
    stopMeter();
  }
}

void Level::stopMeter() {
  if (auto* m = meterClip()) m->off(rt::EventType::EnterFrame, rt::Handler(this, &Level::meterTick));
}

void Level::meterTick(rt::Event&) {
  shell_.addScore(1);
  meter.meterLevel += stageTuning().meterPerTick;
  rt::Clip* m = meterClip();
  if (m) m->gotoAndStop(meterFrameFor(meter.meterLevel));
  if (m && m->currentFrame() >= kMeterFull) {
    meter.meterLevel = 0;
    meter.livesLost = 0;
    clearDown();
    later(scene.completionDelayMs, &Level::stageWon);
  }
  if (watchState.anyoneWatching(scene.hasPeekers)) loseLife();
}

// The catch of a meter tick.
void Level::loseLife() {
  stopMeter();
  if (rt::Clip* c = couple()) c->gotoAndStop(kCoupleCaught);
  if (meter.livesLost < kLives) {
    meter.livesLost += 1;
    const std::string icon = "life" + std::to_string(static_cast<int>(meter.livesLost));
    if (auto* life = item(icon)) {
      rt::TweenVars v;
      v.scaleX = 0;
      v.scaleY = 0;
      runtime().tweens().to(*life, kLifeShrinkSeconds, std::move(v));
    }
  }
  if (!flow.failing && meter.livesLost == kLives) {
    flow.failing = true;
    clearDown();
    later(kFailDelayMs, &Level::fail);
  }
}

void Level::fail() {
  if (pauseHome.paused) return;
  show("action_mc", true);
  holdOnlookers();
  if (auto* p = childAs<rt::Clip>("levelfail")) p->gotoAndStop(flow.failFace);
  flow.failFace = kFailFace;
  slide("levelfail", kPanelSlideSeconds, layout::kPanelShown.x, layout::kPanelShown.y,
        rt::Ease::QuadOut, &Level::failPanelArrived);
}

void Level::failPanelArrived() {
  flow.reopenFailPanel = true;
  gotoAndStop("try");
}

// One press on the fail panel's try button: the same stage again.
void Level::retry(rt::Event& e) {
  // After "yes" the input blocker is down for the 300 ms before the level
  // goes: a press on the standing panel then must not start the stage again.
  if (pauseHome.leaving) return;
  show("action_mc", false);
  meter.meterLevel = 0;
  meter.livesLost = 0;
  flow.failing = false;
  watchers_->retry();
  clearDown();
  gotoAndStop("try");
  // The button takes one press.
  if (e.currentTarget) e.currentTarget->off(rt::EventType::Press, rt::Handler(this, &Level::retry));
  if (auto* b = item("levelfail.try_btn")) {
    b->off(rt::EventType::Press, rt::Handler(this, &Level::retry));
    b->buttonMode = false;
  }
  startStage();
  slide("levelfail", kPanelSlideSeconds, layout::kPanelBelow.x, layout::kPanelBelow.y,
        rt::Ease::QuadOut);
}

}  // namespace level
