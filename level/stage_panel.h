// The stage-complete panel `level_pan`: one class for the eight panel classes
// of the levels (each registered under its level's class name), differing
// only in the level whose slots it uses.
//
// Frame 1 (its fill step) runs when the panel is created and each time it
// comes back from frame 2: if the running level asks for the stage score, it
// stops the level's play-time clock, writes the score slot plus the seconds
// left into `score_txt` and saves; in every case it binds `next_btn` to the
// running level's next stage. Frame 2 only goes back to frame 1.
#pragma once

#include "level/shell_port.h"
#include "runtime/clip.h"

namespace level {

class StagePanel : public rt::Clip {
 public:
  explicit StagePanel(int level);

  const int level;  // the level (1..8) whose slots this panel uses

 private:
  void fillStep();
  ShellPort shell_;
};

}  // namespace level
