// One-shot delays and repeating intervals on the virtual clock.
//
// The scheduler owns the clock. advance() walks every due event in time order:
// timers (and tween completions, which are timers) due at the same moment run in
// the order they were scheduled, and a display tick due at that moment runs after
// them. A repeating interval re-arms at start + n * period, so it never drifts.
// A callback may schedule or cancel anything, itself included. The clock stops
// at kMaxTime: later due times are never reached, and no sum of times overflows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "runtime/time.h"

namespace rt {

using TimerId = std::uint32_t;  // 0 is "no timer"

// A guard ties a callback to the life of its owner: once the owner is gone the
// callback is dropped instead of called. An empty guard never expires.
class Guard {
 public:
  Guard() = default;
  explicit Guard(std::weak_ptr<const void> owner) : owner_(std::move(owner)), set_(true) {}
  template <class T>
  explicit Guard(const std::shared_ptr<T>& owner) : Guard(std::weak_ptr<const void>(owner)) {}
  bool expired() const { return set_ && owner_.expired(); }
  // The owner's address while it lives (null: no owner, or gone), for tools
  // that ask whose timer this is.
  const void* owner() const { return owner_.lock().get(); }

 private:
  std::weak_ptr<const void> owner_;
  bool set_ = false;
};

class Scheduler {
 public:
  Time now() const { return now_; }
  std::int64_t ticks() const { return ticks_; }

  // Calls fn once, ms milliseconds from now (negative and NaN count as 0).
  TimerId delay(double ms, std::function<void()> fn, Guard guard = {});
  // Calls fn every ms milliseconds from now until cancelled (at least one unit).
  TimerId every(double ms, std::function<void()> fn, Guard guard = {});
  // Same, in clock units.
  TimerId delayUnits(Time units, std::function<void()> fn, Guard guard = {});
  // Cancelling a finished, cancelled or unknown timer changes nothing.
  void cancel(TimerId id);
  bool active(TimerId id) const { return timers_.count(id) != 0; }
  std::size_t pending() const { return timers_.size(); }
  // Due time of the earliest timer (kMaxTime when none), and of the next tick.
  Time nextDue() const { return queue_.empty() ? kMaxTime : std::get<0>(queue_.begin()->first); }
  Time nextTickAt() const { return nextTickTime(); }

  // Every pending timer in the order they will run: f(id, due, period, guard),
  // the period 0 for a one-shot delay. For tools that read the clock's state
  // (digests, checks); f must not schedule or cancel.
  template <class F>
  void forEachTimer(F&& f) const {
    for (const auto& [key, id] : queue_) {
      const Timer& t = timers_.at(id);
      f(id, t.due, t.period, t.guard);
    }
  }

  // The display tick, run every kUnitsPerTick units.
  void setTickHandler(std::function<void()> fn) { onTick_ = std::move(fn); }

  // Runs everything due in (now, now + dt], in time order, then sets now += dt
  // (dt < 0 counts as 0; the clock goes no further than kMaxTime).
  void advance(Time dt);
  // Runs until n more ticks have run; the clock stops at the last of them (or
  // at the last tick before kMaxTime).
  void advanceTicks(std::int64_t n);

 private:
  struct Timer {
    Time due;
    Time period;  // 0 for a one-shot delay
    std::uint64_t seq;
    std::function<void()> fn;
    Guard guard;
  };
  using Key = std::tuple<Time, std::uint64_t>;  // due, scheduling order

  TimerId add(Time due, Time period, std::function<void()> fn, Guard guard);
  void runUntil(Time target);
  Time nextTickTime() const { return (ticks_ + 1) * kUnitsPerTick; }

  Time now_ = 0;
  std::int64_t ticks_ = 0;
  std::uint64_t seq_ = 0;
  TimerId nextId_ = 1;
  std::unordered_map<TimerId, Timer> timers_;
  std::map<Key, TimerId> queue_;
  std::function<void()> onTick_;
};

}  // namespace rt
