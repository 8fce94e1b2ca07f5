// One frame of the desktop (or browser) loop.
//
// frame() pumps SDL's events into the display root, reads the wall clock (the
// only place that does), advances the runtime by the time since the previous
// frame (at most 250 ms, so a stall does not fast-forward the game; none while
// the clock is held, holdClock), and has
// the renderer draw and presents only when the picture changed (an idle screen
// costs a tree walk per tick, nothing more). It never blocks except in present
// (vsync) and, on the desktop, a wait for the rest of a 60 Hz frame that an
// event ends early, so that a loop without a working vsync does not spin a
// core. An event is handled at once, but the picture is drawn once a 60 Hz
// tick at most (sooner only while it waits for art, which may have come). In
// a browser build the page calls frame() once per animation frame.
//
// The picture: the display root gets the display's size once, on the first
// frame that has one (its resize fixes the game's scale), and keeps it. Later
// window sizes show that picture scaled uniformly into the window, centred,
// with black bars (SDL's logical size on the display's renderer); nothing is
// cropped and the root sees no further resize.
//
// Input: mouse and touch are one pointer, in picture pixels (the root's
// units): SDL maps window positions through the same letterbox before the
// events arrive here. Small buttons take a finger's presses over at least
// kTouchTargetPoints of the display (the root's touchTargetSize, kept in
// picture pixels as the letterbox scales the picture). Mouse events that SDL synthesises from touches (which ==
// SDL_TOUCH_MOUSEID) and touches synthesised from the mouse are ignored, so a
// tap is never counted twice; only the first finger down drives the pointer.
// Lifecycle: focus or foreground -> Activate, loss or background ->
// Deactivate (each only on a change), quit or terminate -> onQuit and false.
//
// Keys belong to the desktop, never to the game: F11 and Alt+Enter switch
// between full screen and a window, Esc leaves full screen, Ctrl+Q quits as
// the window's close button does (onQuit, then false). Other keys are ignored.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/host/frame_log.h"
#include "platform/host/video.h"
#include "platform/render/renderer.h"
#include "runtime/runtime.h"

namespace platform {

// The wall clock's step: `elapsed` counts of a counter running at `freq`
// counts a second, in whole clock units, at most `cap` units. `used` is the
// counts those units stand for (the rest carries over to the next frame);
// past the cap, every count is used (a stall is not made up later). Exact for
// any elapsed count: no product can wrap, however long the gap (a suspend).
struct ClockStep {
  rt::Time units = 0;  // whole clock units to advance
  Uint64 used = 0;     // counts consumed
};
ClockStep clockStep(Uint64 elapsed, Uint64 freq, rt::Time cap);

// The least size a finger's target takes presses over, points (CSS pixels in a page).
inline constexpr double kTouchTargetPoints = 44;

class Host {
 public:
  Host(Display& display, Renderer& renderer, rt::Runtime& runtime);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // False once the app should quit (window closed, SDL_QUIT, SIGTERM).
  bool frame();

  // Handles one event (frame() does this for every queued event). False on quit.
  bool handle(const SDL_Event& e);

  // Set by the game: called on quit and on going to the background / back.
  std::function<void()> onQuit, onBackground, onForeground;

  // Longest step of the runtime per frame, ms.
  double maxStepMs = 250;
  // Set false to advance the clock and handle input without drawing.
  bool drawFrames = true;
  // Sleep off the rest of a 60 Hz frame (off for runs as fast as possible).
  bool throttle = true;
  // Holds the game's clock while the game cannot be seen (a page covered by
  // its "turn your phone" picture, or hidden): frames then feed no wall time
  // to the game, and the time held is dropped, never made up after. Events
  // (input, the lifecycle) are handled as ever.
  void holdClock(bool held);
  // Game time per wall time (1: real speed). A whole number, so that the
  // clock stays exact; the step's cap grows with it.
  int speed = 1;
  // When set, the clock is advanced one display tick at a time and this runs
  // after each tick, between ticks as input does (the autoplay bot acts here).
  std::function<void()> betweenTicks;
  bool active() const { return active_; }

 private:
  void syncSize();
  void syncTouchTarget();  // the root's touchTargetSize for the display as it is now
  void toPointer(double wx, double wy, double& px, double& py) const;
  void key(const SDL_KeyboardEvent& k);
  void quit();
  void updateCursor();
  void advanceGame(rt::Time units);

  Display& display_;
  Renderer& renderer_;
  rt::Runtime& runtime_;
  bool quit_ = false, active_ = true;
  int width_ = 0, height_ = 0;  // the picture: the size given to the stage, pixels
  Uint64 lastCounter_ = 0;  // performance counter the clock has counted up to (0: from the next frame)
  bool clockHeld_ = false;  // see holdClock
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  bool handShown_ = false;
  FrameLog frameLog_;  // one line per frame when SK_FRAME_LOG names a file
  Uint64 lastUpdate_ = 0;  // performance counter of the last frame given to the renderer
  bool waiting_ = false;   // that frame waited for art
};

}  // namespace platform
