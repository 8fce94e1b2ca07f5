// Rasterising SVG files off the frame: worker threads that parse a file,
// rasterise it at a size and drop the parsed document, handing the pixels back
// to the thread that draws. They only make CPU surfaces (librsvg, cairo, SDL
// surfaces) and never touch an SDL_Renderer, so the drawing thread keeps its
// frames while a screen's art is made. Each finished raster pushes an
// SDL_USEREVENT, which wakes a loop that waits for events. A build without
// threads (a page) makes each raster as it is asked for.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/svg_raster.h"

namespace platform {

class RasterWorkers {
 public:
  // threads: how many workers (at least one); they start on the first request.
  explicit RasterWorkers(int threads);
  ~RasterWorkers();  // finishes nothing more: waiting jobs are dropped
  RasterWorkers(const RasterWorkers&) = delete;
  RasterWorkers& operator=(const RasterWorkers&) = delete;

  // One raster: `file` at w x h pixels, answered under `key`. Urgent ones
  // (a frame waits for them) go before those asked for ahead.
  void request(std::string key, std::filesystem::path file, int w, int h, bool urgent);

  // Moves the waiting job of `key` to the front (a frame now waits for it).
  void hurry(const std::string& key);

  struct Done {
    std::string key;
    SurfacePtr pixels;  // null when the file could not be read or drawn
    std::string error;  // why, when pixels is null
  };
  // Rasters finished since the last call (never blocks).
  std::vector<Done> takeFinished();
  // Blocks until every job requested so far is finished.
  void waitIdle();
  // Jobs requested and not yet taken back with takeFinished().
  std::size_t outstanding() const;
  // Each raster from now on takes at least `ms` milliseconds more, as on a
  // slow machine (tests; SK_SLOW_RASTER_MS sets it for a run).
  void setDelay(int ms);

 private:
  struct Job {
    std::string key;
    std::filesystem::path file;
    int w, h;
  };
  void run();
  static Done make(Job job);  // parses and rasterises one

  const int threads_;
  mutable std::mutex m_;
  std::condition_variable work_, finished_, stopping_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  std::size_t busy_ = 0, outstanding_ = 0;
  int delayMs_ = 0;  // added to each raster's time, ms
  bool stop_ = false;
  std::vector<std::thread> pool_;
};

}  // namespace platform
