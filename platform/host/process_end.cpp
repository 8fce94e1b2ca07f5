#include "platform/host/process_end.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#ifdef SK_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// What the handler may touch: a flag and a file descriptor.
volatile sig_atomic_t gPending = 0;
volatile sig_atomic_t gWakeFd = -1;
std::array<struct sigaction, kEndSignals.size()> gPrevious{};
bool gInstalled = false;

extern "C" void onEndSignal(int sig) {
  const int saved = errno;
  if (gPending == 0) gPending = sig;
  if (gWakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(gWakeFd, &byte, 1);  // full pipe: already awake
  }
  errno = saved;
}

}  // namespace

EndSignals::EndSignals() {
  if (gInstalled) throw std::logic_error("only one EndSignals at a time");
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  // Never as standard input, output or error, were one of them closed.
  for (int& fd : pipe_)
    if (fd >= 0 && fd <= STDERR_FILENO) {
      const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      ::close(fd);
      fd = moved;
    }
  gPending = 0;
  gWakeFd = pipe_[1];
  // Before SDL starts its events: it would otherwise catch INT and TERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler == SIG_IGN) continue;  // ignored by whoever started us
    sigaction(kEndSignals[i], &sa, nullptr);
  }
  gInstalled = true;
}

EndSignals::~EndSignals() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    if (gPrevious[i].sa_handler != SIG_IGN) sigaction(kEndSignals[i], &gPrevious[i], nullptr);
  gWakeFd = -1;
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
  gInstalled = false;
}

int EndSignals::pending() const { return gPending; }

WakeOnEndSignal::WakeOnEndSignal(const EndSignals& ends) {
  const int wake = ends.wakeFd();
  if (wake < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
  watcher_ = std::thread([wake, stop = stop_[0]] {
    for (;;) {
      pollfd fds[2] = {{wake, POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (fds[0].revents) {
        // The pipe is never drained: one event, then this thread is done.
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
        return;
      }
    }
  });
}

WakeOnEndSignal::~WakeOnEndSignal() {
  if (stop_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(stop_[1], &byte, 1);
  }
  if (watcher_.joinable()) watcher_.join();
  for (int fd : stop_)
    if (fd >= 0) ::close(fd);
}

#ifdef SK_HAVE_X11
namespace {

std::function<void()>& displayLostSave() {
  static std::function<void()> save;
  return save;
}

// Set when a thread other than the game's met the lost connection first.
std::atomic<bool> gLostElsewhere{false};

// The game's lock: held by the game's thread from SaveOnDisplayLost's start to
// its end, let go only between frames (BetweenFrames). A thread that holds it
// knows that the game's state stands still.
std::timed_mutex gGame;
bool gGameRuns = false;                // a SaveOnDisplayLost lives (under gGame)
thread_local bool tHoldsGame = false;  // this thread holds gGame for the game
thread_local bool tEnding = false;     // this thread is in endForLostDisplay

bool onGameThread() { return ::gettid() == ::getpid(); }

extern "C" void onBrokenPipe(int) {}

// Saves (if asked and a save is set), says so and ends the process. The first
// thread to come ends it; any other waits here for that.
[[noreturn]] void endForLostDisplay(bool save) {
  static std::recursive_mutex ending;  // never let go
  static bool saving = false;          // a save that touched the display comes back here
  tEnding = true;
  ending.lock();
  if (!saving) {
    saving = true;
    std::function<void()> f = save ? std::exchange(displayLostSave(), {}) : nullptr;
    if (f) f();
    std::cerr << "stolen-kisses: the connection to the display was lost"
              << (f ? "; progress was saved" : "") << "\n";
  }
  std::cout.flush();
  std::fflush(nullptr);
  ::_exit(kDisplayLostStatus);
}

extern "C" int onDisplayLost(::Display* display) {
  if (onGameThread() || tEnding) endForLostDisplay(true);
  // A worker met it first: the renderer's, waking the loop through SDL,
  // which then holds SDL's wake-up lock until the process ends, and the
  // game's thread may be waiting for that lock between two frames. So: let
  // go of the display (Xlib gave this thread its lock), raise the flag that
  // the game's thread reads every frame (it saves itself there), and take
  // the game's lock, which the game's thread lets go of between frames: the
  // save then runs here, the game standing still. If the game no longer runs
  // (it was closing down, after its own save) or never lets go of its lock,
  // this thread ends the process once the time is up.
  gLostElsewhere = true;
  XUnlockDisplay(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  if (gGame.try_lock_until(deadline)) {
    if (gGameRuns) endForLostDisplay(true);
    gGame.unlock();
  }
  std::this_thread::sleep_until(deadline);
  endForLostDisplay(false);
}

}  // namespace

SaveOnDisplayLost::SaveOnDisplayLost(std::function<void()> save) {
  // A write to the broken connection then fails (EPIPE) and Xlib calls the
  // handler; the signal would end the game unsaved. A handler that does
  // nothing rather than SIG_IGN: a program the game starts (the browser for a
  // link) gets the default back.
  struct sigaction sa {};
  sigaction(SIGPIPE, nullptr, &sa);
  if (sa.sa_handler != SIG_IGN) {
    sa.sa_handler = onBrokenPipe;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &sa, nullptr);
  }
  gGame.lock();
  tHoldsGame = gGameRuns = true;
  displayLostSave() = std::move(save);
  XSetIOErrorHandler(onDisplayLost);
}

SaveOnDisplayLost::~SaveOnDisplayLost() {
  displayLostSave() = nullptr;
  gGameRuns = tHoldsGame = false;
  gGame.unlock();
}

void SaveOnDisplayLost::endIfLost() const {
  if (gLostElsewhere) endForLostDisplay(true);
}

BetweenFrames::BetweenFrames() : letGo_(tHoldsGame) {
  if (!letGo_) return;
  tHoldsGame = false;
  gGame.unlock();
}

BetweenFrames::~BetweenFrames() {
  if (!letGo_) return;
  gGame.lock();
  tHoldsGame = true;
}
#else
SaveOnDisplayLost::SaveOnDisplayLost(std::function<void()>) {}
SaveOnDisplayLost::~SaveOnDisplayLost() = default;
void SaveOnDisplayLost::endIfLost() const {}
BetweenFrames::BetweenFrames() = default;
BetweenFrames::~BetweenFrames() = default;
#endif

}  // namespace platform
