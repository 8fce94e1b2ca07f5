// The game's place in a web page: the canvas as a Display, the page's picture
// decoding, its lifecycle events and its animation frames.
//
// The canvas fills the screen's safe area (the viewport less a notch's and
// the home indicator's insets, platform/web/index.html) in device pixels (its
// CSS size x device pixel ratio, kept so by SDL on every resize). The game is played in
// landscape: while the viewport is portrait the page shows its "turn your
// phone" picture and this display reports no size, so the stage's first
// resize (which fixes the scale) waits for landscape and a rotation to portrait
// leaves the stage as it was.
//
// Drawing: SDL's WebGL renderer whenever the browser has WebGL (in software
// too). Without WebGL, SDL's software renderer presents a picture of the
// window's size at the canvas's corner, and a hi-dpi window's size is in CSS
// pixels: so the window is then made in device pixels (pixel-sized) and kept
// at the viewport's size times the device pixel ratio by followViewport().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/video.h"

namespace platform::web {

class PageDisplay : public Display {
 public:
  PageDisplay();  // throws std::runtime_error
  ~PageDisplay() override;

  SDL_Renderer* renderer() override { return video_->renderer(); }
  int pixelWidth() const override { return portrait() ? 0 : video_->pixelWidth(); }
  int pixelHeight() const override { return portrait() ? 0 : video_->pixelHeight(); }
  int windowWidth() const override { return portrait() ? 0 : video_->windowWidth(); }
  int windowHeight() const override { return portrait() ? 0 : video_->windowHeight(); }
  bool vsync() const override { return true; }  // frames come with the display's refresh
  bool hasCursor() const override { return true; }  // a mouse shows the hand over buttons
  // The page in the browser's full screen (asked for from a key press).
  bool fullscreen() const override;
  void setFullscreen(bool on) override;
  // Whether the viewport is taller than wide (the game is not shown then).
  bool portrait() const;
  // Device pixels per CSS pixel.
  double pixelRatio() const;
  double pixelsPerPoint() const override { return pixelRatio(); }
  // Sizes a software canvas to the viewport's device pixels (call before
  // each frame; nothing to do with WebGL, where SDL follows the viewport).
  void followViewport();

 private:
  std::unique_ptr<Video> video_;
  bool software_ = false;  // no WebGL: the pixel-sized window of the header
};

// Starts decoding every SVG file under `dir`; picturesReady() once all are
// decoded (or failed: those are reported when drawn).
void decodePictures(const std::string& dir);
bool picturesReady();
// Share of the pictures decoded, 0..1.
double picturesShare();

// Tells the page to report visibility changes through `visible` (false: the
// tab is hidden or the page is being left).
void watchLifecycle(std::function<void(bool visible)> visible);

// Runs `frame` once per animation frame from now on; returns to the browser.
[[noreturn]] void runFrames(std::function<void()> frame);

// The page is ready for its first frame (hides the page's own splash).
void pageReady();
// All content is loaded (art rasterised, tune made): the page may say so.
void pageLoaded();
// Whether the page asked for the wall clock to be held from the start (only
// console commands move the game's clock then).
bool clockHeldFromStart();

}  // namespace platform::web
