// Where frames go: a real window (Video) or a surface in memory (Offscreen).
//
// Both are a Display to the host: a renderer, the drawable size in pixels (the
// display root's units) and the window size in the units mouse events use, so
// a hi-dpi window can be converted. Video asks for an accelerated renderer with
// vsync and falls back to the software one; Offscreen is always the software
// renderer, which gives the same pixels on every machine (screenshots, tests,
// benchmarks) and needs no video subsystem at all.
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

struct WindowOptions {
  bool fullscreen = true;  // desktop full screen; false: a normal, resizable window
  int width = 1280, height = 810;  // window size when not full screen
  std::string title = "Stolen Kisses";
  bool software = false;  // skip the accelerated renderer
  bool vsync = true;
};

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
  // Whether presenting waits for the display's refresh.
  virtual bool vsync() const { return false; }
  // Whether this display has a pointer cursor to change.
  virtual bool hasCursor() const { return false; }
};

class Video : public Display {
 public:
  explicit Video(const WindowOptions& options);  // throws std::runtime_error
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

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false, accelerated_ = false;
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
