#include "runtime/random.h"

namespace rt {

double Random::next() {
  if (!queued_.empty()) {
    double r = queued_.front();
    queued_.pop_front();
    return r;
  }
  ++draws_;
  // 53 random bits -> [0, 1), the same on every standard library.
  return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace rt
