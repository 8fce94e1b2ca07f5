/*
 * Opens a window or an in-memory surface and pairs it with an SDL renderer for drawing. Video
 * acquires the subsystem, window and renderer in that order, and its destructor releases them in
 * reverse. Offscreen shares one create/destroy pair between construction and resizing. A
 * constructor that throws never reaches its destructor, so each failure path gives back what was
 * acquired so far.
 */
#include "platform/video.h"

#include <stdexcept>

namespace platform {

namespace {

std::runtime_error sdlError(const std::string& what) {
  return std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

Video::Video(const WindowOptions& o) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw sdlError("cannot start SDL video");
  // SDL reads this hint when a texture is created, so it is set before the renderer exists to make
  // one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // One pointer stream: a mouse must not also arrive as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  int w = o.width, h = o.height;
  if (o.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  // Checked for full screen too, because these sizes remain in use if the desktop mode cannot be
  // read.
  if (w <= 0 || h <= 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("window size must be positive");
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (o.fullscreen) {
    // Made at the desktop's size and corner, borderless, before the
    // full-screen request: without a window manager (a kiosk, a bare X
    // server) that request may change nothing, and the window must still
    // cover the screen.
    SDL_DisplayMode mode;
    // With a 1920x1080 desktop, the default 1280x810 becomes 1920x1080 at 0,0; if the query fails,
    // the window stays 1280x810 and centred.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      w = mode.w;
      h = mode.h;
      x = y = 0;
      flags |= SDL_WINDOW_BORDERLESS;
    }
  }
  window_ = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
  if (!window_) {
    // The message is captured before the cleanup, whose SDL calls could replace it.
    auto e = sdlError("cannot open the game window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw e;
  }
  if (!o.software) {
    Uint32 rf = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, rf);
  }
  // Reached with no renderer either because software was requested or because the accelerated
  // attempt failed.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    auto e = sdlError("cannot create a renderer for the game window");
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw e;
  }
  // Records what the renderer reports rather than what was requested; both flags stay false if the
  // query fails.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  }
}

Video::~Video() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Video::pixelWidth() const {
  // Asked afresh on each call, so a resize shows at once.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}
int Video::pixelHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}
int Video::windowWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}
int Video::windowHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

Offscreen::Offscreen(int w, int h) { create(w, h); }
Offscreen::~Offscreen() { destroy(); }

void Offscreen::create(int w, int h) {
  if (w <= 0 || h <= 0) throw std::runtime_error("offscreen size must be positive");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) throw sdlError("cannot create the offscreen surface");
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    auto e = sdlError("cannot create the offscreen renderer");
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    throw e;
  }
}

void Offscreen::destroy() {
  // The renderer draws into the surface, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  // Cleared so that the destructor frees nothing twice if create() throws during resize().
  renderer_ = nullptr;
  surface_ = nullptr;
}

void Offscreen::resize(int w, int h) {
  destroy();
  create(w, h);
}

}  // namespace platform
