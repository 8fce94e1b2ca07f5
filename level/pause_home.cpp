// The HUD's buttons: pause and resume, the home confirmation, and mute.
//
// Pause holds the couple (a kiss stops; a caught couple stays caught), the
// onlookers and the music; the clocks keep firing and skip their work. Home
// opens the confirmation: the countdown stops (the play-time clock goes on),
// the onlookers are held. "Yes" clears the stage down and shows the title
// 300 ms later; "no" takes the stage up again.
//
// "No" restarts the countdown only when home had stopped a running one, and
// takes the watchers up again only when home held a stage that had not ended:
// home can be pressed during the entrance, or while a stage's panel waits,
// and no countdown or onlooker may start for a stage that is not running.
#include "art/frames.h"
#include "art/layout.h"
#include "level/level.h"

namespace level {

namespace {

using namespace frames;
using layout::kPanelSlideSeconds;

constexpr double kLeaveDelayMs = 300;

}  // namespace

void Level::togglePause(rt::Event&) {
  if (!pauseHome.paused) {
    rt::Clip* c = couple();
    if (c && (c->currentFrame() == kCoupleIdle || c->currentFrame() == kCoupleKissing))
      c->gotoAndStop(kCoupleIdle);
    watchers_->freeze();
    showPauseOverlay(true);
    pauseHome.paused = true;
    shell_.stopAllSound();
    watchers_->stopSteps();
    stopMeter();
  } else {
    watchers_->resumeSteps(Resume::FromPause);
    if (!shell_.muted()) shell_.startMusic();
    showPauseOverlay(false);
    pauseHome.paused = false;
    watchers_->unfreeze();
  }
}

// The pause overlay dims the picture; the advert banner, drawn over the game,
// is dimmed with it.
void Level::showPauseOverlay(bool shown) {
  show("pauseBg_mc", shown);
  shell_.dimBanner(shown);
}

void Level::openHome(rt::Event&) {
  show("action_mc", true);
  show("home_p", true);
  if (!pauseHome.homeOpen) {
    pauseHome.homeHeldCountdown = runtime().clock().active(clocks.countdown);
    pauseHome.homeHeldStage = flow.phase != StagePhase::Ended;
  }
  pauseHome.homeOpen = true;
  runtime().clock().cancel(clocks.countdown);
  slide("home_p", kPanelSlideSeconds, layout::kPanelShown.x, layout::kPanelShown.y,
        rt::Ease::QuadOut);
  if (auto* b = item("home_p.yes_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, &Level::confirmHome));
  }
  if (auto* b = item("home_p.no_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, &Level::declineHome));
  }
  holdOnlookers();
}

void Level::confirmHome(rt::Event&) {
  clearDown();
  if (auto* m = childAs<rt::Clip>("mute_mc"); m && m->currentFrame() == kSoundOn)
    shell_.stopAllSound();
  show("action_mc", false);
  show("home_p", false);
  pauseHome.homeOpen = false;
  pauseHome.leaving = true;
  ++flow.startSerial;  // nothing of this stage may run any more
  shell_.stopPlayTime();
  shell_.stopPlayTimer();
  shell_.save();
  std::weak_ptr<const void> life = lifeToken();
  runtime().clock().delay(kLeaveDelayMs, [this, life] {
    if (!life.expired() && live()) leaveToTitle();
  });
}

void Level::leaveToTitle() { leaveFor(screens::Screen::Title); }

void Level::declineHome(rt::Event&) {
  show("action_mc", false);
  show("home_p", false);
  pauseHome.homeOpen = false;
  slide("home_p", kPanelSlideSeconds, layout::kPanelBelow.x, layout::kPanelBelow.y,
        rt::Ease::BounceIn);
  if (pauseHome.homeHeldCountdown) startCountdown();
  if (pauseHome.homeHeldStage) {
    watchers_->resumeSteps(Resume::FromHome);
    watchers_->unfreeze();
  }
  pauseHome.homeHeldCountdown = pauseHome.homeHeldStage = false;
}

// ---------------------------------------------------------------- mute

// Decides on the button's frame alone, and writes both of the shell's flags.
void Level::toggleMute(rt::Event&) {
  rt::Clip* m = childAs<rt::Clip>("mute_mc");
  if (!m) return;
  if (m->currentFrame() == kSoundOn) {
    shell_.setMuted(true);
    shell_.stopAllSound();
    m->gotoAndStop(kMuted);
  } else if (m->currentFrame() == kMuted) {
    shell_.setMuted(false);
    shell_.startMusic();
    m->gotoAndStop(kSoundOn);
  }
}

// The "play" frame shows the mute state kept on the shell; it never starts the music.
void Level::showMuteState() {
  rt::Clip* m = childAs<rt::Clip>("mute_mc");
  if (!shell_.muted()) {
    if (m) m->gotoAndStop(kSoundOn);
  } else {
    shell_.stopAllSound();
    if (m) m->gotoAndStop(kMuted);
  }
}

}  // namespace level
