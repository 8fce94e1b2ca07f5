// Virtual time of the runtime.
//
// Time is an integer count of clock units, 1/30000 s. A display tick is exactly
// 1000 units and a millisecond exactly 30, so tick k falls at k * 1000/30 ms with
// no rounding at all and timers due "at the same moment" as a tick compare equal.
#pragma once

#include <cmath>
#include <cstdint>

namespace rt {

using Time = std::int64_t;  // clock units

inline constexpr int kFrameRate = 30;  // display ticks per second
inline constexpr Time kUnitsPerSecond = 30000;
inline constexpr Time kUnitsPerMs = kUnitsPerSecond / 1000;          // 30
inline constexpr Time kUnitsPerTick = kUnitsPerSecond / kFrameRate;  // 1000

// Milliseconds (any real) to clock units, rounded to the nearest unit.
inline Time fromMs(double ms) { return static_cast<Time>(std::llround(ms * kUnitsPerMs)); }
inline Time fromSeconds(double s) { return fromMs(s * 1000.0); }
inline double toMs(Time t) { return static_cast<double>(t) / kUnitsPerMs; }
inline double toSeconds(Time t) { return static_cast<double>(t) / kUnitsPerSecond; }

}  // namespace rt
