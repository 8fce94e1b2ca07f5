#include "platform/host/video.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace platform {

namespace {

std::runtime_error sdlError(const std::string& what) {
  return std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

WindowSize fitWindow(int w, int h, int maxW, int maxH) {
  WindowSize s{w, h};
  if (maxW > 0 && maxH > 0 && (w > maxW || h > maxH)) {
    const double k = std::min(double(maxW) / w, double(maxH) / h);
    s.w = int(std::floor(w * k));
    s.h = int(std::floor(h * k));
  }
  s.w = std::max(s.w, kMinWindowWidth);
  s.h = std::max(s.h, kMinWindowHeight);
  return s;
}

namespace {

// Only the display servers the environment points at; SDL would otherwise go
// on to its offscreen driver and run with no visible window.
void chooseVideoDrivers() {
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;  // chosen by the user (SDL_VIDEODRIVER)
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  std::string drivers;
  if (set("DISPLAY")) drivers = "x11";
  if (set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) throw NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
}

std::string displayName() {
  std::string names;
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* d = std::getenv(v); d && *d) names += (names.empty() ? "" : " or ") + std::string(d);
  return names.empty() ? "the display" : "the display " + names;
}

// The GL_RENDERER of an OpenGL renderer ("" for another kind, or unread).
std::string glRendererOf(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char*(APIENTRY*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
  return name ? name : "";
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

DeviceNodes readDeviceNodes() {
  DeviceNodes nodes;
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  namespace fs = std::filesystem;
  auto list = [](const char* dir, std::vector<std::string>& out) {
    std::error_code e;
    for (fs::directory_iterator it(dir, e), end; !e && it != end; it.increment(e))
      out.push_back(it->path().filename().string());
    return e;
  };
  if (list("/dev", nodes.dev)) return {};
  // No /dev/dri is an answer (no DRM device); one that cannot be read is not.
  if (const std::error_code e = list("/dev/dri", nodes.dri);
      e && e != std::errc::no_such_file_or_directory)
    return {};
  nodes.listed = true;
#endif
  return nodes;
}

bool mayRenderOnGpu(const DeviceNodes& nodes) {
  if (!nodes.listed) return true;
  for (const std::string& n : nodes.dri)
    if (startsWith(n, "renderD")) return true;
  // NVIDIA's own driver (without its DRM module), WSL's GPU, and the GPU
  // blobs of ARM boards (Mali, Qualcomm, Vivante, PowerVR).
  for (const std::string& n : nodes.dev)
    for (std::string_view gpu : {"nvidia", "dxg", "mali", "kgsl", "galcore", "pvr"})
      if (startsWith(n, gpu)) return true;
  return false;
}

RendererPlan planRenderer(bool softwareAsked, std::string_view pinned, bool web, bool gpu) {
  if (softwareAsked || equalsIgnoringCase(pinned, "software")) return RendererPlan::Software;
  if (web || !pinned.empty()) return RendererPlan::Pinned;
  return gpu ? RendererPlan::Probe : RendererPlan::Software;
}

bool keepsAccelerated(std::string_view sdlName, std::string_view glRenderer) {
  if (!startsWith(sdlName, "opengl")) return true;
  for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (glRenderer.find(soft) != std::string_view::npos) return false;
  return true;
}

Video::Video(const WindowOptions& o) : requestedW_(o.width), requestedH_(o.height) {
  if (o.width <= 0 || o.height <= 0) throw std::runtime_error("window size must be positive");
  chooseVideoDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw NoDisplay("cannot connect to " + displayName() + " (" + SDL_GetError() + ")");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // One pointer stream: a mouse must not also arrive as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Uint32 flags = SDL_WINDOW_SHOWN | (o.pixelSized ? 0 : SDL_WINDOW_ALLOW_HIGHDPI);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  WindowSize size{o.width, o.height};
  SDL_Rect usable{};
  if (!o.pixelSized) {
    size = fitWindow(o.width, o.height, 0, 0);
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      size = fitWindow(o.width, o.height, usable.w, usable.h);
  }
  SDL_DisplayMode mode;
  if (o.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the desktop's size and corner, borderless, before the
    // full-screen request: without a window manager (a kiosk, a bare X
    // server) that request may change nothing, and the window must still
    // cover the screen.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      size = {mode.w, mode.h};
      x = y = 0;
      flags |= SDL_WINDOW_BORDERLESS;
      borderless_ = true;
    }
  } else if (!o.pixelSized) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  window_ = SDL_CreateWindow(o.title.c_str(), x, y, size.w, size.h, flags);
  if (!window_) {
    auto e = sdlError("cannot open the game window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw e;
  }
  // The border is known once the window is shown: fit again with it.
  if (!o.fullscreen && !o.pixelSized) placeInDesktop(o.width, o.height);
  try {
    createRenderer(o);
  } catch (...) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw;
  }
  // After the renderer: trying the OpenGL one makes the X window anew, and
  // the new one tells the window manager no minimum. (In full screen SDL
  // keeps it until the window is resizable again.)
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
}

void Video::createRenderer(const WindowOptions& o) {
  const char* pinned = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
#ifdef __EMSCRIPTEN__
  constexpr bool web = true;
#else
  constexpr bool web = false;
#endif
  const RendererPlan plan =
      planRenderer(o.software, pinned ? pinned : "", web, mayRenderOnGpu(readDeviceNodes()));
  const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (plan == RendererPlan::Pinned) renderer_ = SDL_CreateRenderer(window_, -1, accelerated);
  if (plan == RendererPlan::Probe) {
    const bool quietProbe = !std::getenv("LP_NUM_THREADS");
    if (quietProbe) setenv("LP_NUM_THREADS", "0", 1);
    renderer_ = SDL_CreateRenderer(window_, -1, accelerated);
    if (quietProbe) unsetenv("LP_NUM_THREADS");  // not passed on to programs we start
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        !keepsAccelerated(info.name, glRendererOf(renderer_))) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // Straight into the window (X11 shared memory), not through an OpenGL
    // texture, which would be llvmpipe again; the usual way if that fails.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (!renderer_) throw sdlError("cannot create a renderer for the game window");
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  }
}

void Video::placeInDesktop(int w, int h) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    WindowSize s = fitWindow(w, h, 0, 0);
    SDL_SetWindowSize(window_, s.w, s.h);
    return;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  auto framed = [&] {
    return SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
           top + left + bottom + right > 0;
  };
  // A window manager reports the frame shortly after the window is shown.
  // Wait for it (a quarter of a second at most: there may be no window
  // manager) only when the frame decides whether the window fits.
  constexpr int kFrameGuess = 64;  // pixels: a title bar and borders, generously
  const bool tight = w + kFrameGuess > usable.w || h + kFrameGuess > usable.h;
  auto pumpUntil = [](auto done, Uint64 ms) {
    const Uint64 until = SDL_GetTicks64() + ms;
    while (!done() && SDL_GetTicks64() < until) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
  };
  if (!framed() && tight) pumpUntil(framed, 250);
  const bool managed = framed();  // a window manager framed the window
  if (!managed) top = left = bottom = right = 0;
  // Window managers differ in what a move means: some put the window's own
  // corner at the position, others its frame's (the X11 default gravity), and
  // SDL may or may not know the frame yet. So the room is made one frame
  // corner smaller and the window centred in it: it lies within the usable
  // area either way.
  const int roomW = usable.w - 2 * left - right, roomH = usable.h - 2 * top - bottom;
  WindowSize s = fitWindow(w, h, roomW, roomH);
  SDL_SetWindowSize(window_, s.w, s.h);
  SDL_SetWindowPosition(window_, usable.x + left + std::max(0, (roomW - s.w) / 2),
                        usable.y + top + std::max(0, (roomH - s.h) / 2));
  // Let the window manager act on it before the game draws (with none,
  // nobody is going to).
  if (tight && managed) pumpUntil([] { return false; }, 120);
}

bool Video::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Video::setFullscreen(bool on) {
  if (on == fullscreen()) return;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (on || !borderless_) return;  // SDL gives a window back its old size
  // The first time a full-screen start becomes a window.
  borderless_ = false;
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowResizable(window_, SDL_TRUE);
  placeInDesktop(requestedW_, requestedH_);
}

void Video::setIcon(SDL_Surface* icon) {
  if (icon) SDL_SetWindowIcon(window_, icon);
}

Video::~Video() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Video::pixelWidth() const {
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
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

void Offscreen::resize(int w, int h) {
  destroy();
  create(w, h);
}

}  // namespace platform
