#include "level/stage_panel.h"

#include <cmath>
#include <string>

#include "level/level.h"
#include "runtime/json.h"

namespace level {

StagePanel::StagePanel(int n)
    : level(n), shell_(rt::Runtime::current(), levelTable(n).slot, levelTable(n).difficult) {
  setTotalFrames(2);
  addFrameScript(1, [this] { fillStep(); });
  addFrameScript(2, [this] { gotoAndStop(1); });
}

void StagePanel::fillStep() {
  stop();
  auto* running = dynamic_cast<Level*>(shell_.runningLevel());
  if (!running) return;
  if (running->flow.panelScorePending) {
    running->flow.panelScorePending = false;
    shell_.stopPlayTimer();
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
