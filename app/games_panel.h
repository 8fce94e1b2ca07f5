// The more-games panel `hhyhhhncopy_449` (held by the shell as gamesPanel_mc):
// a column `clip_mc` of 17 links that scrolls 162 units per arrow press, the
// arrows `up_mc` / `down_mc`, and `close_mc`, which slides the panel away below
// the canvas. One scroll move runs at a time.
#pragma once

#include <string>
#include <vector>

#include "app/services.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

class GamesPanel : public rt::Clip, public rt::HasFields {
 public:
  static constexpr double kStep = 162;     // design units per scroll move
  static constexpr double kMoveSeconds = 0.5;

  explicit GamesPanel(Services& services);

  bool movePanVar = false;             // a scroll move runs
  std::vector<std::string> linkArray;  // [0] empty, [1..17] store-page addresses

  void upFun(rt::Event& e);
  void downFun(rt::Event& e);
  void linkAddFun(rt::Event& e);
  void closeBtnFun(rt::Event& e);
  void endPanFun();

 private:
  void setUp();
  void scrollTo(double y);

  Services& services_;
};

}  // namespace app
