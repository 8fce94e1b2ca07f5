/*
 * Fills the stage-complete panel from the running level and the shell's slots; sending the panel
 * to its refresh frame jumps it back to the still frame, which runs the fill again.
 */
#include "level/stage_panel.h"

#include <cmath>
#include <string>

#include "art/frames.h"
#include "level/level.h"
#include "runtime/json.h"

namespace level {

StagePanel::StagePanel(int n)
    : level(n), shell_(rt::Runtime::current(), levelTable(n).slot, levelTable(n).difficult) {
  setTotalFrames(frames::kStagePanelRefresh);
  addFrameScript(frames::kStagePanelStill, [this] { fillStep(); });
  addFrameScript(frames::kStagePanelRefresh, [this] { gotoAndStop(frames::kStagePanelStill); });
}

void StagePanel::fillStep() {
  stop();
  auto* running = dynamic_cast<Level*>(shell_.runningLevel());
  if (!running) return;
  // Cleared at once, so later refreshes leave the timer and score text alone until the level asks
  // again.
  if (running->flow.panelScorePending) {
    running->flow.panelScorePending = false;
    shell_.stopPlayTimer();
    // The sum is only displayed; the stored score is not changed here.
    if (auto* t = childAs<rt::TextField>("score_txt"))
      t->text = rt::jsonNumber(shell_.score() + running->clocks.secondsLeft);
    shell_.save();
  }
  if (auto* b = find("next_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(running, &Level::nextStage));
  }
}

}  // namespace level
