// The stage's two clocks, each a repeating timer of 1000 ms: the countdown of
// the seconds left (its handle on the level) and the level's play-time clock
// (its handle in the level's slot on the shell). Neither counts while paused;
// a skipped tick is lost, not deferred. The play-time clock also stops counting
// while the shell's play-state flag is set.
//
// Time-up: the countdown reaching 0 before the meter is full fails the stage.
// Scene 1 shows the fail panel's time-up face at once; scenes 2-4 first bounce
// the time-up banner in (0.7 s), hold it 1000 ms, and slide it up away (0.7 s):
// the fail panel starts 2.4 s after the time-up.
#include <string>

#include "app/play_time.h"
#include "art/frames.h"
#include "art/layout.h"
#include "level/level.h"

namespace level {

namespace {

constexpr double kTickMs = 1000;
constexpr double kBannerInSeconds = 0.7;
constexpr double kBannerHoldMs = 1000;
constexpr double kBannerOutSeconds = 0.7;

}  // namespace

// Starts the countdown from the seconds it holds (a running one is replaced).
void Level::startCountdown() {
  runtime().clock().cancel(clocks.countdown);
  clocks.countdown = runtime().clock().every(kTickMs, guarded(&Level::countdownTick),
                                             rt::Guard(lifeToken()));
}

void Level::countdownTick() {
  if (pauseHome.paused) return;
  clocks.secondsLeft -= 1;
  if (auto* t = childAs<rt::TextField>("timer_txt"))
    t->text = std::to_string(static_cast<long long>(clocks.secondsLeft));
  const rt::Clip* m = meterClip();
  const bool full = m && m->currentFrame() >= frames::kMeterFull;
  if (clocks.secondsLeft != 0 || flow.failing || full) return;
  flow.failing = true;
  clearDown();
  if (!scene.timeUpBanner) {
    flow.failFace = frames::kTimeUpFace;
    fail();
    return;
  }
  slide("timeUp_mc", kBannerInSeconds, layout::kTimeUpShown.x, layout::kTimeUpShown.y,
        rt::Ease::BounceOut, &Level::timeUpBannerArrived);
}

void Level::timeUpBannerArrived() { later(kBannerHoldMs, &Level::timeUpBannerLeave); }

void Level::timeUpBannerLeave() {
  if (auto* b = item("timeUp_mc"))
    slide("timeUp_mc", kBannerOutSeconds, b->x, layout::kTimeUpGoneY, rt::Ease::QuadOut,
          &Level::fail);
}

void Level::playTimeTick() {
  if (shell_.playTimeStopped() || pauseHome.paused) return;
  shell_.addPlaySecond();
  if (auto* t = childAs<rt::TextField>("time_txt")) t->text = app::formatPlayTime(shell_.playSeconds());
}

}  // namespace level
