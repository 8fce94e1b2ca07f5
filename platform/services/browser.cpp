// Outbound links and keep-awake. A link opens only when its address is one of
// the configured ones (exact match) and is http or https; the device opens it
// (platform/services/system.h: the desktop's opener with no shell, or a new tab).
// Every request is logged, opened or not.
#include "platform/services/browser.h"

#include <algorithm>

#include "platform/services/system.h"

namespace platform {

Browser::Browser(RequestLog& log, bool headless, std::vector<std::string> allowed)
    : log_(log), headless_(headless), allowed_(std::move(allowed)) {}

bool Browser::open(std::string_view url) {
  log_.add({"open-url", {{"url", std::string(url)}}});
  const bool web = url.starts_with("https://") || url.starts_with("http://");
  const bool listed = std::find(allowed_.begin(), allowed_.end(), url) != allowed_.end();
  if (!web || !listed) return false;
  if (headless_) return true;
  return openExternally(std::string(url));
}

void keepAwake(RequestLog& log, bool headless) {
  log.add({"keep-awake", {}});
  if (!headless) keepScreenAwake();
}

}  // namespace platform
