// The preloader `PreloaderClass`, placed on the shell's first frame.
//
// Each display tick it measures the share of content loaded (`txtPerct`, whole
// percent, halves up) and lets `loadedval` climb one step towards it; once the
// smoothed value has reached 100 and the content is all there it waits one
// more second and hands over to the title. So the title comes after at least
// 100 ticks plus 1000 ms, and never before the content has loaded. The progress
// is not drawn; only the preloader's own artwork `_mc` shows.
#pragma once

#include "app/services.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

class PreloaderClass : public rt::Clip, public rt::HasFields {
 public:
  explicit PreloaderClass(Services& services);

  double txtPerct = 0;      // share loaded, whole percent
  double loadedval = 0;     // smoothed progress, +1 per tick towards txtPerct
  bool loadingVar = false;  // the hand-over has started

  void tickFun(rt::Event& e);

 protected:
  void onAdded() override;

 private:
  Services& services_;
  bool listening_ = false;
};

}  // namespace app
