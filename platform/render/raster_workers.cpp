/*
 * Passes raster jobs from the drawing thread to a pool and back. A request queues a job and may
 * start a thread; a worker takes the front job, finds or parses its document, draws it and leaves
 * the result in done_ until it is collected. m_ guards the queue, results and counters, docsM_ the
 * kept documents, and each document has its own mutex. Workers parse and draw without m_, so new
 * requests need not wait for a raster.
 */
#include "platform/render/raster_workers.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "platform/services/system.h"

namespace platform {

RasterWorkers::RasterWorkers(int threads) : threads_(std::max(1, threads)) {}

RasterWorkers::~RasterWorkers() {
  {
    // Set under the lock, so a worker that has just tested stop_ and is about to sleep cannot miss
    // the wake-up.
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
    jobs_.clear();
  }
  work_.notify_all();
  stopping_.notify_all();
  // A worker already drawing finishes that raster first, so this can block for as long as one
  // takes.
  for (auto& t : pool_) t.join();
}

void RasterWorkers::request(std::string key, std::filesystem::path file, int w, int h,
                            bool urgent) {
  {
    std::lock_guard<std::mutex> lock(m_);
    Job job{std::move(key), std::move(file), w, h};
    if (!kWorkerThreads) {  // a build without threads makes it here and now
      done_.push_back(make(std::move(job)));
      ++outstanding_;
      return;
    }
    if (urgent)
      jobs_.push_front(std::move(job));
    else
      jobs_.push_back(std::move(job));
    ++outstanding_;
    // A thread is added only when waiting and running jobs outnumber the pool. With 2 threads, 1
    // busy and 1 job queued, 2 < 2 fails and the idle thread takes it.
    if (pool_.size() < std::size_t(threads_) && pool_.size() < jobs_.size() + busy_)
      pool_.emplace_back([this] { run(); });
  }
  work_.notify_one();
}

void RasterWorkers::hurry(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_);
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; });
  // Nothing to move when the job is already first, or is no longer waiting.
  if (it == jobs_.begin() || it == jobs_.end()) return;
  Job job = std::move(*it);
  jobs_.erase(it);
  jobs_.push_front(std::move(job));
}

std::vector<RasterWorkers::Done> RasterWorkers::takeFinished() {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<Done> out;
  out.swap(done_);
  outstanding_ -= out.size();
  return out;
}

void RasterWorkers::waitIdle() {
  std::unique_lock<std::mutex> lock(m_);
  // A worker stores its result and lowers busy_ under one hold of m_, so on return the results are
  // already in done_.
  finished_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

std::size_t RasterWorkers::outstanding() const {
  std::lock_guard<std::mutex> lock(m_);
  return outstanding_;
}

void RasterWorkers::setDelay(int ms) {
  std::lock_guard<std::mutex> lock(m_);
  delayMs_ = std::max(0, ms);
}

std::size_t RasterWorkers::parses() const {
  std::lock_guard<std::mutex> lock(docsM_);
  return parses_;
}

std::uintmax_t RasterWorkers::keptSourceBytes() const {
  std::lock_guard<std::mutex> lock(docsM_);
  return keptBytes_;
}

std::shared_ptr<RasterWorkers::Parsed> RasterWorkers::document(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  const auto written =
      ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
  std::lock_guard<std::mutex> lock(docsM_);
  auto it = std::find_if(docs_.begin(), docs_.end(), [&](const auto& p) { return p->file == file; });
  if (it != docs_.end()) {
    std::shared_ptr<Parsed> p = *it;
    // Taken out in both cases: a current document goes back in at the front, a stale one is
    // dropped.
    docs_.erase(it);
    if (!ec && p->bytes == bytes && p->written == written) {
      docs_.push_front(p);
      return p;
    }
    keptBytes_ -= p->bytes;  // (changed on disk, or gone: parsed again)
  }
  auto p = std::make_shared<Parsed>();
  p->file = file;
  p->bytes = bytes;
  p->written = written;
  if (ec || bytes > kKeptSourceBytes) return p;  // (drawn, not kept)
  docs_.push_front(p);
  keptBytes_ += bytes;
  // The new document fits the budget alone and sits at the front, so this stops before reaching
  // it. With 40 KiB kept and 30 KiB added, 70 exceeds 64 and the oldest goes. A worker still
  // drawing an evicted document keeps it alive through its shared_ptr.
  while (keptBytes_ > kKeptSourceBytes) {
    keptBytes_ -= docs_.back()->bytes;
    docs_.pop_back();
  }
  return p;
}

RasterWorkers::Done RasterWorkers::make(Job job) {
  Done d{std::move(job.key), nullptr, {}};
  try {
    if (!kWorkerThreads) {
      // (A page's documents are the page's own: nothing to keep here.)
      d.pixels = SvgDocument(job.file).rasterise(job.w, job.h);
      return d;
    }
    std::shared_ptr<Parsed> p = document(job.file);
    std::lock_guard<std::mutex> using_(p->use);
    if (!p->parsed) {
      // Set before the attempt, so a kept file that fails to parse is not tried again until it
      // changes; later requests get the stored error.
      p->parsed = true;
      {
        std::lock_guard<std::mutex> lock(docsM_);
        ++parses_;
      }
      try {
        p->doc = std::make_unique<SvgDocument>(job.file);
      } catch (const std::exception& e) {
        p->error = e.what();
      }
    }
    if (!p->doc) throw std::runtime_error(p->error);
    d.pixels = p->doc->rasterise(job.w, job.h);
  } catch (const std::exception& e) {
    // Handed back as text, because an exception leaving a worker thread would end the program.
    d.error = e.what();
  }
  return d;
}

void RasterWorkers::run() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    // The wait releases m_, while busy_ already counts the job, so waitIdle still waits for it.
    if (delayMs_ > 0 &&  // (a slow machine; cut short when the workers stop)
        stopping_.wait_for(lock, std::chrono::milliseconds(delayMs_), [this] { return stop_; })) {
      --busy_;
      return;
    }
    lock.unlock();
    Done d = make(std::move(job));
    lock.lock();
    done_.push_back(std::move(d));
    --busy_;
    finished_.notify_all();
    // Wakes a loop waiting for its next tick: the art may be what it waits
    // for. Outside the lock: SDL writes to the display here, and a frame that
    // takes the finished rasters must never wait on that (a lost display
    // keeps this thread in its error handler for good).
    lock.unlock();
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    lock.lock();
  }
}

}  // namespace platform
