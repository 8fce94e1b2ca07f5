// Opening a web address in the system browser (SDL_OpenURL, never a shell).
// Only addresses from the configured list, and only http(s), are opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/request_log.h"

namespace platform {

class Browser {
 public:
  Browser(RequestLog& log, bool headless, std::vector<std::string> allowed);
  // Logs the request; opens it when allowed and not headless. False if refused.
  bool open(std::string_view url);

 private:
  RequestLog& log_;
  bool headless_;
  std::vector<std::string> allowed_;
};

// Keeps the display from dimming or sleeping while the game runs.
void keepAwake(RequestLog& log, bool headless);

}  // namespace platform
