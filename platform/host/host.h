// One frame of the desktop (or browser) loop.
//
// frame() is work() then rest(). work() pumps SDL's events into the display
// root, reads the wall clock (the only place that does), advances the runtime
// by the time since the previous frame (at most 250 ms past the loop's own
// rest, so a stall does not fast-forward the game), and has the renderer draw
// and presents only when the picture changed. rest() waits for the next frame;
// nothing else blocks but present (vsync). An event is handled at once, and
// the picture is drawn once a 60 Hz tick at most (sooner only while it waits
// for art, which may have come): a frame that drew nothing does not hold
// the next change, such as a press that starts a level, to the next tick. In a browser build the page calls frame()
// once per animation frame and rest() does nothing: the browser paces it.
//
// When the loop rests (restPlan): while something moves (a clip plays, a
// tween runs, an EnterFrame listener is bound), while the picture on screen
// is not the settled one (not yet drawn this tick, waiting for art, or drawn
// just now: the frame after a drawn one gives the heap back) and while
// rasters are on their way, it waits out the rest of the 60 Hz frame, which
// an event ends early. Otherwise nothing can change before the runtime's next
// due time (Runtime::nextChangeAt: a timer, a tween's end) or an event, so
// it sleeps until then, or until an event when nothing is due: no polling,
// no hit test of the cursor, no pass over the tree while nothing moves. What
// wakes it: input and window events, a worker's finished raster (an
// SDL_USEREVENT), a signal that ends the game (process_end.h's
// WakeOnEndSignal pushes one), and the due time. The clock then advances by
// the whole time slept (the 250 ms cap applies to what lies past the planned
// wake, a stall), so it has run every tick the polling loop would have, and
// play is the same (`HostRest` tests). Sound is mixed on SDL's audio thread
// and goes on meanwhile. A loop driven by a player of its own (the autoplay
// bot between ticks, the window's monkey between frames) never rests so.
//
// While the clock is held (holdClock: a page that cannot show the game),
// frames feed no wall time to the game and the time held is dropped. With
// speed N the game gets N times the wall time (the autoplay bot at speed).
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

// How the loop waits before its next frame (see the top of this file).
struct RestPlan {
  enum class Kind {
    Frame,      // the rest of the 60 Hz frame, or an event
    Until,      // until `ms` from now, or an event (the next due time)
    NextEvent,  // until an event: nothing is due
  } kind = Kind::Frame;
  int ms = 0;  // for Until: whole milliseconds, rounded up (at least a frame)
};
// What settles the plan: `settled` the picture on screen is the one drawn
// for the present state and nothing was drawn this frame; `animating`
// Runtime::animating(); `rastersPending` art on its way; `now` and
// `nextChange` the clock's time and Runtime::nextChangeAt().
RestPlan restPlan(bool settled, bool animating, bool rastersPending, rt::Time now,
                  rt::Time nextChange);

// The least size a finger's target takes presses over, points (CSS pixels in a page).
inline constexpr double kTouchTargetPoints = 44;

class Host {
 public:
  Host(Display& display, Renderer& renderer, rt::Runtime& runtime);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // False once the app should quit (window closed, SDL_QUIT, SIGTERM).
  // work() then, unless quitting, rest().
  bool frame();
  // The frame's work: events, the clock, drawing. False once the app should quit.
  bool work();
  // Waits for the next frame as planned by the last work() (see above);
  // returns at once unless `throttle`, and always in a browser build.
  void rest();

  // Handles one event (frame() does this for every queued event). False on quit.
  bool handle(const SDL_Event& e);

  // Set by the game: called on quit and on going to the background / back.
  std::function<void()> onQuit, onBackground, onForeground;
  // Called in work() after the events and the clock, before the picture is
  // made (the front end makes there the art that the picture is about to need).
  std::function<void()> beforePicture;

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
  // While nothing moves, sleep until the next due time or event instead of
  // the rest of a 60 Hz frame (with throttle; the front end turns it on).
  bool restWhenStill = false;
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
  Uint64 lastShown_ = 0;   // that of the last frame drawn and presented
  bool waiting_ = false;   // that frame waited for art
  bool settled_ = false;   // the last work() found the picture up to date and drew nothing
  Uint64 workStart_ = 0;   // performance counter at the start of the last work()
  rt::Time rested_ = 0;    // clock units of the rest the loop planned last (credited to the clock)
};

}  // namespace platform
