// The page's side of system.h. A link opens in a new tab with no way back to
// this page (noopener); keep-awake is a screen wake lock, asked again whenever
// the page becomes visible (the browser drops it when the tab is hidden).
#include <emscripten.h>

#include "platform/services/system.h"

namespace platform {

namespace {

// With noopener the browser returns no window even when the tab opened, so
// the request counts as handed on.
EM_JS(int, sk_open_tab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
  return 1;
});

EM_JS(void, sk_keep_awake, (), {
  if (!navigator.wakeLock) return;
  var ask = function() {
    if (document.visibilityState !== "visible") return;
    navigator.wakeLock.request("screen").catch(function() {});
  };
  ask();
  document.addEventListener("visibilitychange", ask);
});

}  // namespace

bool openExternally(const std::string& url) { return sk_open_tab(url.c_str()) == 1; }

void keepScreenAwake() { sk_keep_awake(); }

}  // namespace platform
