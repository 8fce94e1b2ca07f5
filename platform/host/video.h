// Where frames go: a real window (Video) or a surface in memory (Offscreen).
//
// Both are a Display to the host: a renderer, the drawable size in pixels (the
// display root's units) and the window size in the units mouse events use, so
// a hi-dpi window can be converted. Offscreen is always the software renderer,
// which gives the same pixels on every machine (screenshots, tests,
// benchmarks) and needs no video subsystem at all.
//
// Video, the desktop window:
// - Drivers: unless SDL_VIDEODRIVER names one, only the display servers the
//   environment points at are tried (DISPLAY: x11, WAYLAND_DISPLAY: wayland).
//   With neither, or when none answers, it throws NoDisplay at once instead
//   of falling back to SDL's invisible offscreen driver.
// - Renderer: the accelerated one with vsync, unless its OpenGL rasterises in
//   software (Mesa's llvmpipe on a machine without a GPU): then SDL's own
//   software renderer, presenting straight into the window, draws the same
//   texture copies with a tenth of the CPU and no threads. A machine with no
//   GPU device node at all (planRenderer) gets the software renderer without
//   trying OpenGL: loading Mesa only to learn that it rasterises on the CPU
//   would leave Mesa and LLVM mapped for the whole run (some 60 MB). Where a
//   node exists the accelerated renderer is made and its GL_RENDERER read
//   (keepsAccelerated); the probe runs with LP_NUM_THREADS=0 so that llvmpipe
//   starts no thread pools for it. SDL_RENDER_DRIVER, when set, chooses
//   instead ("software" still presents straight into the window unless
//   SDL_FRAMEBUFFER_ACCELERATION says otherwise). In a web page the
//   accelerated renderer (WebGL) is kept whenever the browser has it, in
//   software or not: once the canvas holds a WebGL context, SDL's software
//   renderer (a 2D context on the same canvas) could not draw there.
// - Size: a window is fitted into the desktop's usable area (borders
//   included, aspect kept) and never made smaller than kMinWindow*. A
//   full-screen start makes the window at the desktop's size, borderless,
//   so that it covers the screen even without a window manager; leaving full
//   screen then gives it a border and the requested window size.
#pragma once

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct WindowOptions {
  bool fullscreen = true;  // desktop full screen; false: a normal, resizable window
  int width = 1280, height = 810;  // window size when not full screen
  std::string title = "Stolen Kisses";
  bool software = false;  // skip the accelerated renderer
  bool vsync = true;
  // The window's units are its pixels (no hi-dpi drawable) and only the
  // program sizes it: made at width x height as given, never fitted to the
  // desktop (a page's canvas without WebGL, sized in device pixels).
  bool pixelSized = false;
};

// The smallest window, pixels (the 1280 x 810 canvas at 3/8).
inline constexpr int kMinWindowWidth = 480, kMinWindowHeight = 304;

// How the window's renderer is chosen, as pure functions of what the machine
// says (the window applies them; tests give them tables).
//
// The names of a machine's device nodes. A GPU that an OpenGL driver can
// rasterise on shows one: a DRM render node (/dev/dri/renderD*, which
// display-only devices such as simpledrm, bochs or cirrus do not have), or a
// node of a driver outside DRM (NVIDIA's, WSL's GPU, ARM boards' blobs).
struct DeviceNodes {
  bool listed = false;           // /dev could be read; false: nothing is known
  std::vector<std::string> dev;  // entries of /dev
  std::vector<std::string> dri;  // entries of /dev/dri (none when it does not exist)
};
DeviceNodes readDeviceNodes();  // this machine's (not listed off Linux, or on an error)
// Whether OpenGL may rasterise on a GPU here: true unless the nodes were
// listed and none is a GPU's (so an unknown machine is probed, as before).
bool mayRenderOnGpu(const DeviceNodes& nodes);

enum class RendererPlan {
  Software,  // SDL's software renderer, presenting straight into the window
  Pinned,    // the renderer SDL_RENDER_DRIVER names, or the page's WebGL: kept as made
  Probe,     // the accelerated renderer, kept only if keepsAccelerated says so
};
// `softwareAsked`: WindowOptions::software; `pinned`: SDL_RENDER_DRIVER's
// value, "" when unset; `web`: in a page; `gpu`: mayRenderOnGpu.
RendererPlan planRenderer(bool softwareAsked, std::string_view pinned, bool web, bool gpu);
// Whether a probed accelerated renderer is kept: `sdlName` is SDL's name for
// it, `glRenderer` its GL_RENDERER ("" when unread). Only an OpenGL one whose
// rasteriser runs on the CPU (llvmpipe, softpipe, swrast, SWR, or zink over
// lavapipe) is given up; an unreadable answer keeps it.
bool keepsAccelerated(std::string_view sdlName, std::string_view glRenderer);

// There is no display to open a window on; what() says why.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowSize {
  int w = 0, h = 0;
};
// A requested window of w x h pixels scaled down uniformly to fit maxW x maxH
// (unchanged when it fits), then raised to the minimum size.
WindowSize fitWindow(int w, int h, int maxW, int maxH);

class Display {
 public:
  virtual ~Display() = default;
  virtual SDL_Renderer* renderer() = 0;
  // Drawable size in pixels.
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // Size in the units of mouse events (differs from the pixels on hi-dpi).
  virtual int windowWidth() const { return pixelWidth(); }
  virtual int windowHeight() const { return pixelHeight(); }
  // Pixels per point, the unit of sizes meant for a finger (a page's device
  // pixel ratio; a hi-dpi window's pixels per window unit).
  virtual double pixelsPerPoint() const {
    return windowWidth() > 0 ? double(pixelWidth()) / windowWidth() : 1.0;
  }
  // Whether presenting waits for the display's refresh.
  virtual bool vsync() const { return false; }
  // Whether this display has a pointer cursor to change.
  virtual bool hasCursor() const { return false; }
  // Whether it fills the screen; switching between full screen and a window
  // (nothing happens on a display that has no window).
  virtual bool fullscreen() const { return false; }
  virtual void setFullscreen(bool) {}
};

class Video : public Display {
 public:
  // Throws NoDisplay without a display, std::runtime_error on other failures.
  explicit Video(const WindowOptions& options);
  ~Video() override;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  SDL_Renderer* renderer() override { return renderer_; }
  SDL_Window* window() { return window_; }
  int pixelWidth() const override;
  int pixelHeight() const override;
  int windowWidth() const override;
  int windowHeight() const override;
  bool vsync() const override { return vsync_; }
  bool hasCursor() const override { return true; }
  bool accelerated() const { return accelerated_; }
  bool fullscreen() const override;
  void setFullscreen(bool on) override;
  // The picture the desktop shows for the window (task bar, switcher).
  void setIcon(SDL_Surface* icon);

 private:
  void createRenderer(const WindowOptions& o);
  // Sizes (fitted into the usable area, borders included) and centres the window.
  void placeInDesktop(int w, int h);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false, accelerated_ = false;
  int requestedW_ = 0, requestedH_ = 0;  // the window size asked for, pixels
  bool borderless_ = false;  // made at the desktop's size for a full-screen start
};

// A software renderer drawing into a w x h ARGB8888 surface; no window.
class Offscreen : public Display {
 public:
  Offscreen(int w, int h);  // throws std::runtime_error
  ~Offscreen() override;
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  SDL_Renderer* renderer() override { return renderer_; }
  SDL_Surface* surface() { return surface_; }
  int pixelWidth() const override { return surface_->w; }
  int pixelHeight() const override { return surface_->h; }
  // Replaces the surface and the renderer: textures made for the old renderer
  // are gone, so call Renderer::setTarget(renderer()) afterwards.
  void resize(int w, int h);

 private:
  void create(int w, int h);
  void destroy();
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace platform
