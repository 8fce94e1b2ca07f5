/*
 * Each timer's record sits in timers_ by id and its (due, seq) key in queue_, whose map order is
 * the order in which timers run. The two change together and must agree again before a callback is
 * called. The public calls that move time only work out a capped target, and runUntil walks timers
 * and ticks up to it, moving now_ as it goes.
 */
#include "runtime/scheduler.h"

#include <algorithm>

namespace rt {

TimerId Scheduler::add(Time due, Time period, std::function<void()> fn, Guard guard) {
  TimerId id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  std::uint64_t seq = seq_++;
  timers_.emplace(id, Timer{due, period, seq, std::move(fn), std::move(guard)});
  queue_.emplace(Key{due, seq}, id);
  return id;
}

TimerId Scheduler::delay(double ms, std::function<void()> fn, Guard guard) {
  return delayUnits(fromMs(std::max(0.0, ms)), std::move(fn), std::move(guard));
}

TimerId Scheduler::delayUnits(Time units, std::function<void()> fn, Guard guard) {
  return add(now_ + std::clamp<Time>(units, 0, kMaxTime), 0, std::move(fn), std::move(guard));
}

TimerId Scheduler::every(double ms, std::function<void()> fn, Guard guard) {
  // A period of 0 would make runUntil treat the timer as one-shot: 0.01 ms rounds to 0 units and
  // is raised to 1.
  Time period = std::clamp<Time>(fromMs(ms), 1, kMaxTime);
  return add(now_ + period, period, std::move(fn), std::move(guard));
}

void Scheduler::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  queue_.erase(Key{it->second.due, it->second.seq});
  timers_.erase(it);
}

void Scheduler::runUntil(Time target) {
  for (;;) {
    const Time tickAt = nextTickTime();
    const bool timerDue = !queue_.empty() && std::get<0>(queue_.begin()->first) <= target;
    const Time timerAt = timerDue ? std::get<0>(queue_.begin()->first) : 0;
    if (timerDue && timerAt <= tickAt) {
      // Timers due at the same moment as a tick run before it.
      auto qit = queue_.begin();
      TimerId id = qit->second;
      queue_.erase(qit);
      auto it = timers_.find(id);
      now_ = timerAt;
      Timer& t = it->second;
      if (t.guard.expired()) {
        timers_.erase(it);
        continue;
      }
      std::function<void()> fn;
      if (t.period > 0) {
        // Re-arm before the call so that the callback may cancel its own timer.
        t.due += t.period;
        // A fresh seq puts it behind timers already queued for the same moment.
        t.seq = seq_++;
        queue_.emplace(Key{t.due, t.seq}, id);
        fn = t.fn;  // copy: the callback may cancel and destroy the record
      } else {
        fn = std::move(t.fn);
        timers_.erase(it);
      }
      fn();
    } else if (tickAt <= target) {
      now_ = tickAt;
      ++ticks_;
      if (onTick_) onTick_();
    } else {
      break;
    }
  }
  now_ = target;
}

void Scheduler::advance(Time dt) {
  // Compared by subtraction, since now_ + dt could overflow for a huge dt.
  runUntil(dt >= kMaxTime - now_ ? kMaxTime : now_ + std::max<Time>(0, dt));
}

void Scheduler::advanceTicks(std::int64_t n) {
  n = std::min(n, kMaxTime / kUnitsPerTick - ticks_);
  if (n <= 0) return;
  // Counts from the last tick, not from now_: with 3 ticks run and n = 2 the target is 5000, even
  // at time 3400.
  runUntil((ticks_ + n) * kUnitsPerTick);
}

}  // namespace rt
