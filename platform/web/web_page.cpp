#include "platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

namespace platform::web {

namespace {

std::function<void(bool)> g_visible;
std::function<void()> g_frame;

EM_JS(int, sk_page_portrait, (), {
  return window.matchMedia("(orientation: portrait)").matches ? 1 : 0;
});
EM_JS(int, sk_page_is_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });
EM_JS(void, sk_page_set_fullscreen, (int on), {
  var done = function() {};
  if (on && !document.fullscreenElement && document.documentElement.requestFullscreen)
    document.documentElement.requestFullscreen().catch(done);
  else if (!on && document.fullscreenElement)
    document.exitFullscreen().catch(done);
});
EM_JS(double, sk_page_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(void, sk_page_decode, (const char* dir), { Module.skSvgDecodeAll(UTF8ToString(dir)); });
EM_JS(int, sk_page_pending, (), { return Module.skSvg.pending; });
EM_JS(int, sk_page_total, (), { return Module.skSvg.total; });
EM_JS(void, sk_page_watch, (), { Module.skWatchLifecycle(); });
EM_JS(void, sk_page_ready, (), { if (Module.skReady) Module.skReady(); });
EM_JS(void, sk_page_loaded, (), { if (Module.skLoaded) Module.skLoaded(); });
EM_JS(int, sk_page_hold, (), { return Module.skHoldClock ? 1 : 0; });

// The canvas's CSS size times the device pixel ratio, as SDL sizes a hi-dpi canvas.
WindowSize canvasPixels() {
  double w = 0, h = 0;
  if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) return {};
  const double ratio = emscripten_get_device_pixel_ratio();
  return {int(w * ratio), int(h * ratio)};
}

void oneFrame() {
  if (g_frame) g_frame();
}

}  // namespace

PageDisplay::PageDisplay() {
  // Keys are the canvas's own: the page's other keys (reload, zoom) stay the browser's.
  SDL_SetHint("SDL_EMSCRIPTEN_KEYBOARD_ELEMENT", "#canvas");
  WindowOptions o;
  o.fullscreen = false;
  // Any size that differs from the canvas's CSS size: SDL then follows the
  // CSS size (the whole viewport) times the device pixel ratio.
  o.width = 1;
  o.height = 1;
  o.vsync = false;  // the animation frames pace the loop
  video_ = std::make_unique<Video>(o);
  if (video_->accelerated()) return;
  // No WebGL (the attempt left the canvas without a context): the window
  // again, in device pixels, drawn by the software renderer.
  video_.reset();
  const WindowSize px = canvasPixels();
  o.width = std::max(px.w, 1);
  o.height = std::max(px.h, 1);
  o.software = true;
  o.pixelSized = true;
  video_ = std::make_unique<Video>(o);
  software_ = true;
}

void PageDisplay::followViewport() {
  if (!software_) return;
  const WindowSize px = canvasPixels();
  if (px.w <= 0 || px.h <= 0 || (px.w == video_->windowWidth() && px.h == video_->windowHeight())) return;
  SDL_SetWindowSize(video_->window(), px.w, px.h);
}

PageDisplay::~PageDisplay() = default;

bool PageDisplay::portrait() const { return sk_page_portrait() != 0; }
double PageDisplay::pixelRatio() const { return sk_page_ratio(); }
bool PageDisplay::fullscreen() const { return sk_page_is_fullscreen() != 0; }
void PageDisplay::setFullscreen(bool on) { sk_page_set_fullscreen(on ? 1 : 0); }

void decodePictures(const std::string& dir) { sk_page_decode(dir.c_str()); }
bool picturesReady() { return sk_page_pending() == 0; }
double picturesShare() {
  const int total = sk_page_total();
  return total <= 0 ? 1.0 : 1.0 - double(sk_page_pending()) / total;
}

void watchLifecycle(std::function<void(bool)> visible) {
  g_visible = std::move(visible);
  sk_page_watch();
}

void runFrames(std::function<void()> frame) {
  g_frame = std::move(frame);
  emscripten_set_main_loop(oneFrame, 0, 1);
  __builtin_unreachable();
}

void pageReady() { sk_page_ready(); }
void pageLoaded() { sk_page_loaded(); }
bool clockHeldFromStart() { return sk_page_hold() != 0; }

}  // namespace platform::web

// Called by the page's script.
extern "C" EMSCRIPTEN_KEEPALIVE void sk_page_visible(int visible) {
  if (platform::web::g_visible) platform::web::g_visible(visible != 0);
}
