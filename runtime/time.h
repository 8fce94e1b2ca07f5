// Virtual time of the runtime.
//
// Time is an integer count of clock units, 1/30000 s. A display tick is exactly
// 1000 units and a millisecond exactly 30, so tick k falls at k * 1000/30 ms with
// no rounding at all and timers due "at the same moment" as a tick compare equal.
//
// Every time the runtime keeps (the clock, a due time, a period, a duration) lies
// within [-kMaxTime, kMaxTime], far beyond any run, so that sums and doubles of
// them never overflow. Conversions from reals hold out-of-range values at that
// limit instead of wrapping: a delay of 1e300 ms is "never", not a negative time.
#pragma once

#include <cmath>
#include <cstdint>

namespace rt {

using Time = std::int64_t;  // clock units

inline constexpr int kFrameRate = 30;  // display ticks per second
inline constexpr Time kUnitsPerSecond = 30000;
inline constexpr Time kUnitsPerMs = kUnitsPerSecond / 1000;          // 30
inline constexpr Time kUnitsPerTick = kUnitsPerSecond / kFrameRate;  // 1000
// The end of the clock: 2^60 units, about 1.2 million years.
inline constexpr Time kMaxTime = Time{1} << 60;

// Milliseconds (any real) to clock units, rounded to the nearest unit and held
// within +-kMaxTime; NaN is 0.
inline Time fromMs(double ms) {
  const double units = ms * kUnitsPerMs;
  if (std::isnan(units)) return 0;
  if (units >= double(kMaxTime)) return kMaxTime;
  if (units <= -double(kMaxTime)) return -kMaxTime;
  return static_cast<Time>(std::llround(units));
}
inline Time fromSeconds(double s) { return fromMs(s * 1000.0); }
inline double toMs(Time t) { return static_cast<double>(t) / kUnitsPerMs; }
inline double toSeconds(Time t) { return static_cast<double>(t) / kUnitsPerSecond; }

}  // namespace rt
