// The random source: uniform reals in [0, 1), seedable, with a queue of values
// that are returned first (for tests and replays). Its position (the seed and
// the values drawn from the seeded stream since) is part of the game's state.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace rt {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed), seed_(seed) {}
  // Starts the seeded stream again from `s` (queued values stay queued).
  void seed(std::uint64_t s) {
    engine_.seed(s);
    seed_ = s;
    draws_ = 0;
  }
  // Values returned next, before the seeded stream goes on.
  void queue(double r) { queued_.push_back(r); }
  double next();

  std::uint64_t seedValue() const { return seed_; }  // the seed last set
  std::uint64_t draws() const { return draws_; }     // values drawn from the stream since
  const std::deque<double>& queued() const { return queued_; }

 private:
  std::mt19937_64 engine_;
  std::uint64_t seed_;       // the seed last set
  std::uint64_t draws_ = 0;  // values taken from the seeded stream since that seed
  std::deque<double> queued_;
};

}  // namespace rt
