// The preloader, the class `PreloaderClass` placed on the shell's first frame.
//
// Each display tick it measures the share of content loaded (whole percent,
// halves up) and lets its shown progress climb one step towards it; once the
// shown progress has reached 100 and the content is all there it waits one
// more second and hands over to the title. So the title comes after at least
// 100 ticks plus 1000 ms, and never before the content has loaded. The progress
// is not drawn; only the preloader's own artwork `_mc` shows.
#pragma once

#include "app/services.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

class Preloader : public rt::Clip, public rt::HasFields {
 public:
  static constexpr int kHandOverDelayMs = 1000;  // from full progress to the title

  explicit Preloader(Services& services);

  double loadedPercent = 0;  // share of the content loaded, whole percent (0-100)
  double shownPercent = 0;   // the progress, +1 per tick towards loadedPercent, never down
  bool handingOver = false;  // the hand-over to the title has started

  void onTick(rt::Event& e);  // the display root's tick, until the hand-over starts

 protected:
  void onAdded() override;

 private:
  Services& services_;
  bool listening_ = false;  // onTick is bound (it is bound once, at the first addition)
};

}  // namespace app
