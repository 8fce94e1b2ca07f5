// Stage completion and level progression.
//
// 100 ms after the meter fills (120 ms in scene 2) the stage is won: the
// watcher flags are cleared and the stage advances. After stages 1-3 the
// stage-complete panel slides in (1 s) with the stage score, an interstitial
// is offered, the level passes through "try" and the panel's next button
// starts the next stage. After stage 4 the level is complete: the next level
// of the mode is unlocked, the shell's level-complete panel bounces in (1 s),
// 3000 ms after it began it bounces out (1 s), and the shell shows the level's
// return screen (4.1 s after the meter filled; 4.12 s in scene 2).
#include "art/frames.h"
#include "art/layout.h"
#include "level/level.h"

namespace level {

namespace {

using layout::kPanelSlideSeconds;
constexpr double kLevelPanelStayMs = 3000;  // from the start of its slide-in to its slide-out

}  // namespace

void Level::stageWon() {
  watchState.peekerPosition = 0;
  watchState.clearFlags(scene.hasPeekers);
  ++flow.stage;
  ++flow.stagesDonePlusOne;
  if (flow.stagesDonePlusOne == kStages + 1) {
    levelComplete();
  } else {
    stageComplete();
  }
}

void Level::stageComplete() {
  show("action_mc", true);
  flow.panelScorePending = true;
  holdOnlookers();
  // It goes straight back to its still frame, which writes the stage score.
  if (auto* p = childAs<rt::Clip>("level_pan")) p->gotoAndStop(frames::kStagePanelRefresh);
  shell_.offerInterstitial();
  slide("level_pan", kPanelSlideSeconds, layout::kPanelShown.x, layout::kPanelShown.y,
        rt::Ease::QuadOut, &Level::stagePanelArrived);
}

void Level::stagePanelArrived() {
  flow.reopenStagePanel = true;
  gotoAndStop("try");
}

// The panel's next button. It acts once, and only when the panel stands
// after its pass through "try": a press while the panel still slides in would
// start a stage that never got its fresh items.
void Level::nextStage(rt::Event&) {
  if (auto* b = item("level_pan.next_btn"))
    b->off(rt::EventType::Press, rt::Handler(this, &Level::nextStage));
  // (A level being left after "yes" starts no stage, see retry().)
  if (!flow.stagePanelStanding || pauseHome.leaving) return;
  flow.stagePanelStanding = false;
  startStage();
  slide("level_pan", kPanelSlideSeconds, layout::kPanelBelow.x, layout::kPanelBelow.y,
        rt::Ease::QuadOut);
}

void Level::levelComplete() {
  show("action_mc", true);
  shell_.stopPlayTime();
  shell_.stopPlayTimer();
  clearDown();
  shell_.unlockNext();
  // The fourth stage's score and time are kept at once, not only at the next
  // save: a player who quits now keeps them.
  shell_.save();
  holdOnlookers();
  if (rt::DisplayObject* panel = shell_.levelCompletePanel()) {
    rt::TweenVars v;
    v.x = layout::kStagePanelShown.x;
    v.y = layout::kStagePanelShown.y;
    v.ease = rt::Ease::BounceOut;
    runtime().tweens().to(*panel, kPanelSlideSeconds, std::move(v));
  }
  later(kLevelPanelStayMs, &Level::levelCompletePanelLeave);
}

void Level::levelCompletePanelLeave() {
  rt::DisplayObject* panel = shell_.levelCompletePanel();
  if (!panel) {
    levelCompletePanelGone();
    return;
  }
  rt::TweenVars v;
  v.x = layout::kStagePanelBelow.x;
  v.y = layout::kStagePanelBelow.y;
  v.ease = rt::Ease::BounceOut;
  v.onComplete = guarded(&Level::levelCompletePanelGone);
  runtime().tweens().to(*panel, kPanelSlideSeconds, std::move(v));
}

void Level::levelCompletePanelGone() {
  show("action_mc", false);
  leaveFor(table.afterScreen);
}

}  // namespace level
