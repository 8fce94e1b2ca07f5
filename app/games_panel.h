// The more-games panel `hhyhhhncopy_449` (held by the shell as gamesPanel_mc):
// a column `clip_mc` of 17 links that scrolls 162 units per arrow press, the
// arrows `up_mc` / `down_mc`, and `close_mc`, which slides the panel away below
// the canvas (to layout::kGamesPanelHiddenY). One scroll move runs at a time.
#pragma once

#include <string>
#include <vector>

#include "app/services.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

class GamesPanel : public rt::Clip, public rt::HasFields {
 public:
  static constexpr int kLinks = 17;             // link buttons link1 ... link17 in clip_mc
  static constexpr double kStep = 162;          // design units per scroll move
  static constexpr double kMoveSeconds = 0.5;   // one scroll move, s
  static constexpr double kSlideSeconds = 0.7;  // the panel's slide into view or away, s

  explicit GamesPanel(Services& services);

  bool scrolling = false;          // a scroll move runs (no other starts meanwhile)
  std::vector<std::string> links;  // [0] empty, [1..17] store-page addresses of link1..link17

 private:
  void setUp();             // the arrows, links and close button, on the panel's first frame
  void scrollTo(double y);  // moves the column to `y`, locking other moves until it is there
  void endScroll();         // a move is over

  // Press handlers.
  void scrollUp(rt::Event& e);    // up_mc: the column moves up, within its limits
  void scrollDown(rt::Event& e);  // down_mc: the mirror image
  void openLink(rt::Event& e);    // linkN: opens links[N]
  void slideAway(rt::Event& e);   // close_mc: the panel slides below the canvas

  Services& services_;
};

}  // namespace app
