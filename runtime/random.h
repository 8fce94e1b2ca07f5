// The random source: uniform reals in [0, 1), seedable, with a queue of values
// that are returned first (for tests and replays).
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace rt {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }
  // Values returned next, before the seeded stream goes on.
  void queue(double r) { queued_.push_back(r); }
  double next();

 private:
  std::mt19937_64 engine_;
  std::deque<double> queued_;
};

}  // namespace rt
