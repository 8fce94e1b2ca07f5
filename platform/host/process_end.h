// The ends of the game that come from outside it: the signals that ask a
// process to end, and the display going away. Each of them saves, as the
// window's close button does, and ends with its own exit status.
//
// Signals. While an EndSignals lives, SIGTERM, SIGINT and SIGHUP are caught.
// The handler only does what is async-signal-safe: it records the signal in a
// flag and writes a byte into a pipe. The loop that runs the game looks at the
// flag (pending()) once an iteration, or waits on the pipe (wakeFd()) beside
// its input, and then saves and ends with 128 + the signal's number (129 HUP,
// 130 INT, 143 TERM, what a shell reports for them). A signal that was already
// ignored when the game started (nohup, a background job of a shell without
// job control) stays ignored. SDL is told to install no handlers of its own,
// so these three never become a plain quit with status 0. Calls that the
// signal interrupts are restarted (SA_RESTART): a loop that waits for input
// waits on the pipe as well.
//
// The display. When the connection to the X server breaks (the server ended,
// the window system killed the client), Xlib calls its IO error handler and
// ends the process when the handler returns: nothing can be drawn any more,
// so the game cannot go on. While a SaveOnDisplayLost lives, that handler
// runs its `save` once, says so on stderr and ends the process at once with
// kDisplayLostStatus after flushing standard output (no destructors run: the
// display is gone and the workers may still be making pictures for it).
// Xlib calls the handler on whichever thread meets the broken connection
// first, once per connection. The save runs once, whole, and never beside the
// game's own code. On the game's thread, when it meets the broken connection
// itself or sees the flag that a worker which met it first raises (the loop
// reads it every frame: endIfLost). Or on that worker (the renderer's, waking
// the loop through SDL) while the game's thread waits between two frames
// (BetweenFrames): the worker then holds SDL's wake-up lock for good, and the
// game's thread may be stuck in that wait, which takes the same lock. The
// game's thread holds a lock of its own while a SaveOnDisplayLost lives and
// lets go of it only between frames; the worker takes it before it saves. A
// worker that cannot take it within 10 s ends the process without a save.
// From the first SaveOnDisplayLost on, SIGPIPE is caught and does nothing
// (unless it was ignored already): a write to the broken connection (libxcb
// writes without MSG_NOSIGNAL) would otherwise end the game by that signal,
// unsaved, instead of reaching the handler.
// Under Wayland SDL itself turns a lost compositor into a quit, which saves
// and ends with 0.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// The exit status when the display went away under a running game.
inline constexpr int kDisplayLostStatus = 3;

// The exit status after the signal `sig` ended the game.
constexpr int statusAfterSignal(int sig) { return 128 + sig; }

class EndSignals {
 public:
  EndSignals();   // installs the handlers (one EndSignals at a time)
  ~EndSignals();  // puts the previous handlers back
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // The signal that asked the game to end (the first one), or 0.
  int pending() const;
  // Readable once a signal came (never drained): for a loop that waits in poll().
  int wakeFd() const { return pipe_[0]; }

 private:
  int pipe_[2] = {-1, -1};
};

// While it lives, a signal that `ends` catches also wakes a loop that waits
// for SDL's events (with an SDL_USEREVENT, pushed from its own thread). Make
// it once SDL's events are started; the loop then reads ends.pending().
class WakeOnEndSignal {
 public:
  explicit WakeOnEndSignal(const EndSignals& ends);
  ~WakeOnEndSignal();  // stops and joins the thread
  WakeOnEndSignal(const WakeOnEndSignal&) = delete;
  WakeOnEndSignal& operator=(const WakeOnEndSignal&) = delete;

 private:
  int stop_[2] = {-1, -1};  // written once by the destructor
  std::thread watcher_;
};

// On a lost display: `save`, then the end of the process with
// kDisplayLostStatus. Make it on the game's thread once the window is open
// (X11 only; elsewhere it does nothing). Once it is gone a lost display still ends the process with
// that status, without a save.
class SaveOnDisplayLost {
 public:
  explicit SaveOnDisplayLost(std::function<void()> save);
  ~SaveOnDisplayLost();
  // Call once a frame on the game's thread: the save and the end, if another
  // thread met the lost display first.
  void endIfLost() const;
  SaveOnDisplayLost(const SaveOnDisplayLost&) = delete;
  SaveOnDisplayLost& operator=(const SaveOnDisplayLost&) = delete;
};

// While one lives on the game's thread, that thread is between two frames and
// touches none of the game's state (a host's wait for its next frame), and a
// worker that met the lost display may save. Elsewhere it does nothing.
class BetweenFrames {
 public:
  BetweenFrames();
  ~BetweenFrames();
  BetweenFrames(const BetweenFrames&) = delete;
  BetweenFrames& operator=(const BetweenFrames&) = delete;

 private:
  bool letGo_ = false;  // this thread let go of the game's lock
};

}  // namespace platform
