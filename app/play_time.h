// Play time as the game shows it: minutes, a colon and seconds, each part
// padded to two digits; minutes are not capped ("00:59", "01:00", "100:00").
#pragma once

#include <string>

namespace app {

// Negative times show as 00:00. `minutes` and `secs` receive the two parts.
inline std::string formatPlayTime(int seconds, std::string* minutes = nullptr,
                                  std::string* secs = nullptr) {
  if (seconds < 0) seconds = 0;
  std::string m = std::to_string(seconds / 60), s = std::to_string(seconds % 60);
  if (m.size() < 2) m = "0" + m;
  if (s.size() < 2) s = "0" + s;
  if (minutes) *minutes = m;
  if (secs) *secs = s;
  return m + ":" + s;
}

}  // namespace app
