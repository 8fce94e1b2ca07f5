#include "platform/host/host.h"

#include <algorithm>
#include <limits>

#include "platform/host/process_end.h"
#include "runtime/time.h"

namespace platform {

namespace {

// The loop's pace: at most one picture per 60 Hz tick.
constexpr double kFrameMs = 1000.0 / 60.0;

double msSince(Uint64 from) {
  return double(SDL_GetPerformanceCounter() - from) * 1000.0 /
         double(SDL_GetPerformanceFrequency());
}

}  // namespace

Host::Host(Display& display, Renderer& renderer, rt::Runtime& runtime)
    : display_(display), renderer_(renderer), runtime_(runtime) {
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (display_.hasCursor()) {
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  }
  syncSize();
  syncTouchTarget();
}

Host::~Host() {
  if (hand_) SDL_FreeCursor(hand_);
  if (arrow_) SDL_FreeCursor(arrow_);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void Host::syncSize() {
  if (width_ > 0) return;  // the picture keeps its first size
  int w = display_.pixelWidth(), h = display_.pixelHeight();
  if (w <= 0 || h <= 0) return;
  width_ = w;
  height_ = h;
  SDL_RenderSetLogicalSize(display_.renderer(), w, h);
  runtime_.stage().resize(w, h);
}

void Host::syncTouchTarget() {
  const int pw = display_.pixelWidth(), ph = display_.pixelHeight();
  if (width_ <= 0 || pw <= 0 || ph <= 0) return;
  // Display pixels per picture pixel: the letterbox's uniform scale.
  const double shown = std::min(double(pw) / width_, double(ph) / height_);
  runtime_.stage().touchTargetSize = kTouchTargetPoints * display_.pixelsPerPoint() / shown;
}

void Host::toPointer(double wx, double wy, double& px, double& py) const {
  if (width_ > 0) {  // already in picture pixels (see the header)
    px = wx;
    py = wy;
    return;
  }
  int ww = display_.windowWidth(), wh = display_.windowHeight();
  px = ww > 0 ? wx * display_.pixelWidth() / ww : wx;
  py = wh > 0 ? wy * display_.pixelHeight() / wh : wy;
}

void Host::quit() {
  if (!quit_ && onQuit) onQuit();
  quit_ = true;
}

void Host::key(const SDL_KeyboardEvent& k) {
  const Uint16 mod = k.keysym.mod;
  const bool alt = (mod & KMOD_ALT) != 0, ctrl = (mod & KMOD_CTRL) != 0;
  const SDL_Keycode sym = k.keysym.sym;
  if (ctrl && !alt && sym == SDLK_q) {
    quit();
    return;
  }
  if (k.repeat) return;  // a held key switches once
  if ((sym == SDLK_F11 && !alt && !ctrl) ||
      (alt && !ctrl && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))
    display_.setFullscreen(!display_.fullscreen());
  else if (sym == SDLK_ESCAPE && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) &&
           display_.fullscreen())
    display_.setFullscreen(false);
}

bool Host::handle(const SDL_Event& e) {
  rt::Stage& stage = runtime_.stage();
  double x = 0, y = 0;
  auto background = [&] {
    if (!active_) return;
    active_ = false;
    stage.deactivate();
    if (onBackground) onBackground();
  };
  auto foreground = [&] {
    if (active_) return;
    active_ = true;
    stage.activate();
    if (onForeground) onForeground();
  };
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit();
      break;
    case SDL_KEYDOWN:
      key(e.key);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      background();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      foreground();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: foreground(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: background(); break;
        // The window's pixels are gone or scaled anew: the next frame draws.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED: renderer_.invalidate(); break;
        case SDL_WINDOWEVENT_LEAVE:
          if (!stage.pointerIsDown()) stage.pointerMove(-1e6, -1e6);  // hover ends
          break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      stage.hoverLooks = true;
      toPointer(e.button.x, e.button.y, x, y);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        stage.pointerDown(x, y);
      else
        stage.pointerUp(x, y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      stage.hoverLooks = true;
      toPointer(e.motion.x, e.motion.y, x, y);
      stage.pointerMove(x, y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      stage.hoverLooks = false;
      // Fractions of the picture once it has a size, else of the display.
      x = double(e.tfinger.x) * (width_ > 0 ? width_ : display_.pixelWidth());
      y = double(e.tfinger.y) * (height_ > 0 ? height_ : display_.pixelHeight());
      if (e.type == SDL_FINGERDOWN) {
        if (fingerDown_) break;  // a second finger is not a second pointer
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        stage.pointerDown(x, y);
      } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
        break;
      } else if (e.type == SDL_FINGERUP) {
        fingerDown_ = false;
        stage.pointerUp(x, y);
      } else {
        stage.pointerMove(x, y);
      }
      break;
    }
    default:
      break;
  }
  return !quit_;
}

void Host::updateCursor() {
  if (!hand_) return;
  bool button = false;
  for (rt::DisplayObject* o = runtime_.stage().pointerTarget(); o && !button; o = o->parent())
    button = o->buttonMode;
  if (button != handShown_) {
    handShown_ = button;
    SDL_SetCursor(button ? hand_ : arrow_);
  }
}

void Host::holdClock(bool held) {
  if (held || clockHeld_) lastCounter_ = 0;  // the time held is not counted
  clockHeld_ = held;
}

ClockStep clockStep(Uint64 elapsed, Uint64 freq, rt::Time cap) {
  const Uint64 ups = Uint64(rt::kUnitsPerSecond);
  if (freq == 0 || cap <= 0) return {0, elapsed};
  // Split at whole seconds so that neither product can wrap.
  const Uint64 seconds = elapsed / freq, rest = elapsed % freq;
  const Uint64 capUnits = Uint64(cap);
  if (seconds >= capUnits / ups + 1) return {cap, elapsed};
  const Uint64 units = seconds * ups + rest * ups / freq;
  if (units > capUnits) return {cap, elapsed};
  const Uint64 used = units / ups * freq + units % ups * freq / ups;
  return {rt::Time(units), used};
}

void Host::advanceGame(rt::Time units) {
  if (!betweenTicks) {
    runtime_.advance(units);
    return;
  }
  rt::Scheduler& clock = runtime_.clock();
  while (units > 0 && !quit_) {
    const rt::Time piece = std::min(units, rt::kUnitsPerTick - clock.now() % rt::kUnitsPerTick);
    const std::int64_t ticks = clock.ticks();
    runtime_.advance(piece);
    units -= piece;
    if (clock.ticks() != ticks) betweenTicks();
  }
}

RestPlan restPlan(bool settled, bool animating, bool rastersPending, rt::Time now,
                  rt::Time nextChange) {
  if (!settled || animating || rastersPending) return {};
  if (nextChange >= rt::kMaxTime) return {RestPlan::Kind::NextEvent, 0};
  // Whole milliseconds, rounded up so that the wake finds the change due;
  // a change within a frame is waited for as a frame.
  const rt::Time units = std::max<rt::Time>(nextChange - now, 0);
  const rt::Time frameUnits = rt::kUnitsPerSecond / 60;
  if (units <= frameUnits) return {};
  const rt::Time ms = (units + rt::kUnitsPerMs - 1) / rt::kUnitsPerMs;
  if (ms >= std::numeric_limits<int>::max()) return {RestPlan::Kind::NextEvent, 0};
  return {RestPlan::Kind::Until, int(ms)};
}

bool Host::frame() {
  if (!work()) return false;
  rest();
  return true;
}

bool Host::work() {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  workStart_ = start;
  settled_ = false;
  SDL_Event e;
  while (!quit_ && SDL_PollEvent(&e)) handle(e);
  if (quit_) return false;
  syncSize();
  syncTouchTarget();

  // Whole clock units since the last frame (none while the clock is held);
  // the remainder carries over. The rest the loop chose counts in full: the
  // cap is for a stall past it.
  if (lastCounter_ == 0 || clockHeld_) lastCounter_ = start;
  rt::Time cap = rt::fromMs(maxStepMs);
  if (cap > 0) cap = rested_ >= rt::kMaxTime - cap ? rt::kMaxTime : cap + rested_;
  rested_ = 0;
  const ClockStep step = clockStep(start - lastCounter_, freq, cap);
  lastCounter_ += step.used;
  if (step.units > 0) advanceGame(step.units * std::max(1, speed));
  if (quit_) return false;

  updateCursor();
  if (beforePicture) beforePicture();
  char drawn = '-';
  // A picture at most once a 60 Hz tick: one that was not drawn (nothing had
  // changed) leaves the next tick's to the first change, such as a press. (A
  // page keeps to one update a tick: the browser paces its frames.)
#ifdef __EMSCRIPTEN__
  const Uint64 paced = lastUpdate_;
#else
  const Uint64 paced = lastShown_;
#endif
  const bool due = !throttle || paced == 0 || waiting_ || msSince(paced) >= kFrameMs - 1;
  if (drawFrames && due) {
    lastUpdate_ = start;
    const Renderer::Frame f = renderer_.update(runtime_.stage());
    waiting_ = f == Renderer::Frame::Waiting;
    switch (f) {
      case Renderer::Frame::Drawn:
        renderer_.present();
        lastShown_ = start;
        drawn = 'D';
        break;
      case Renderer::Frame::Unchanged:
        drawn = 'U';
        settled_ = true;
        break;
      case Renderer::Frame::Waiting: drawn = 'W'; break;
    }
  } else if (!drawFrames) {
    settled_ = true;  // nothing to keep up to date
  }
  if (frameLog_.on()) frameLog_.add(drawn, msSince(start));
  return true;
}

void Host::rest() {
#ifndef __EMSCRIPTEN__
  if (!throttle) return;
  RestPlan plan;
  // A player between ticks (the autoplay bot) needs every tick, moving or not.
  if (restWhenStill && !betweenTicks) {
    // What shows: the picture, with room for a glow about an item at its
    // edge (picture pixels).
    constexpr double m = 32;
    const rt::Rect view{-m, -m, width_ + 2 * m, height_ + 2 * m};
    const bool moves = width_ > 0 ? runtime_.animatingWithin(view) : runtime_.animating();
    plan = restPlan(settled_, moves, renderer_.rastersPending() > 0, runtime_.clock().now(),
                    runtime_.clock().nextDue());
  }
  // Between frames: a lost display may be saved for from another thread
  // meanwhile (platform/host/process_end.h).
  const BetweenFrames waiting;
  switch (plan.kind) {
    case RestPlan::Kind::NextEvent:
      rested_ = rt::kMaxTime;
      if (!SDL_WaitEvent(nullptr)) SDL_Delay(Uint32(kFrameMs));  // no events to wait on: never spin
      break;
    case RestPlan::Kind::Until:
      rested_ = rt::fromMs(plan.ms);
      SDL_WaitEventTimeout(nullptr, plan.ms);
      break;
    case RestPlan::Kind::Frame: {
      // The rest of the 60 Hz frame, or until an event comes (a working
      // vsync leaves nothing: present already waited; a claimed one may not
      // wait at all, as under Xvfb).
      const double left = kFrameMs - msSince(lastUpdate_ ? lastUpdate_ : workStart_);
      if (left > 1) SDL_WaitEventTimeout(nullptr, int(left));
      break;
    }
  }
#endif
}

}  // namespace platform
