// What the device does for the game outside its window: open an address in
// the system browser (a new tab in a page), keep the screen awake, and whether
// work may go to a worker thread. One implementation per kind of build:
// system_desktop.cpp (SDL) and system_web.cpp (the page's own interfaces).
#pragma once

#include <string>

namespace platform {

// Opens `url` outside the game. The caller has checked it; true if handed on.
bool openExternally(const std::string& url);

// Asks the device not to dim or sleep while the game runs.
void keepScreenAwake();

// Whether this build may start threads (a page without shared memory cannot).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace platform
