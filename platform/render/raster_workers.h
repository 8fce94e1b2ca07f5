// Rasterising SVG files off the frame: worker threads that parse a file,
// rasterise it at a size and hand the pixels back to the thread that draws.
// The parsed documents of the files rasterised last are kept (up to
// kKeptSourceBytes of their files, the most recently used), so that another
// size of the same art (the kiss meter's middle at each new width) is a
// render, not a parse; one is parsed again when its file changed on disk. A
// kept document draws for one worker at a time. They only make CPU surfaces (librsvg, cairo, SDL
// surfaces) and never touch an SDL_Renderer, so the drawing thread keeps its
// frames while a screen's art is made. Each finished raster pushes an
// SDL_USEREVENT, which wakes a loop that waits for events. A build without
// threads (a page) makes each raster as it is asked for.
#pragma once

#include <condition_variable>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <memory>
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

  // The most source bytes whose parsed documents are kept (the game's art
  // is about 500 kB of SVG; a parsed document takes some ten times its file).
  static constexpr std::uintmax_t kKeptSourceBytes = 64 * 1024;
  // Files parsed so far, and the source bytes of the documents kept now.
  std::size_t parses() const;
  std::uintmax_t keptSourceBytes() const;

 private:
  struct Job {
    std::string key;
    std::filesystem::path file;
    int w, h;
  };
  // A parsed document kept for the next raster of its file.
  struct Parsed {
    std::filesystem::path file;                  // the file
    std::uintmax_t bytes = 0;                    // its size, bytes
    std::filesystem::file_time_type written{};   // when it was last written
    std::mutex use;                              // held while it is parsed and while it draws
    bool parsed = false;                         // parsed (or tried: then doc is null)
    std::unique_ptr<SvgDocument> doc;            // the document, once parsed
    std::string error;                           // why it could not be parsed
  };
  void run();
  Done make(Job job);  // parses (unless kept) and rasterises one
  // The kept document of `file` as it is on disk now, made the most recent;
  // when there is none a new one, not parsed yet, kept unless it is larger
  // than the budget (the least recently used going past it). Two workers
  // that ask for one file at once get the same: one parses, the other waits.
  std::shared_ptr<Parsed> document(const std::filesystem::path& file);

  const int threads_;
  mutable std::mutex m_;
  std::condition_variable work_, finished_, stopping_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  std::size_t busy_ = 0, outstanding_ = 0;
  int delayMs_ = 0;  // added to each raster's time, ms
  bool stop_ = false;
  mutable std::mutex docsM_;                   // guards docs_, keptBytes_, parses_
  std::deque<std::shared_ptr<Parsed>> docs_;   // kept documents, most recently used first
  std::uintmax_t keptBytes_ = 0;               // their files' bytes
  std::size_t parses_ = 0;                     // see parses
  std::vector<std::thread> pool_;
};

}  // namespace platform
