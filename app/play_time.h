// Play time as the game shows it: minutes, a colon and seconds, each part
// padded to two digits; minutes are not capped ("00:59", "01:00", "100:00").
#pragma once

#include <string>

namespace app {

// `seconds` as the game shows it (negative times show as 00:00);
// `minutesPart` and `secondsPart`, when given, receive the two parts.
inline std::string formatPlayTime(int seconds, std::string* minutesPart = nullptr,
                                  std::string* secondsPart = nullptr) {
  if (seconds < 0) seconds = 0;
  std::string minutes = std::to_string(seconds / 60), secs = std::to_string(seconds % 60);
  if (minutes.size() < 2) minutes = "0" + minutes;
  if (secs.size() < 2) secs = "0" + secs;
  if (minutesPart) *minutesPart = minutes;
  if (secondsPart) *secondsPart = secs;
  return minutes + ":" + secs;
}

}  // namespace app
