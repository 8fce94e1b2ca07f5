/*
 * Keeps one file open for the object's life; a null handle (variable unset or empty, or open
 * failed) makes logging a no-op.
 */
#include "platform/host/frame_log.h"

#include <chrono>
#include <cstdlib>

namespace platform {

FrameLog::FrameLog() {
  const char* path = std::getenv("SK_FRAME_LOG");
  // Mode w empties an earlier run's file.
  if (path && *path) file_ = std::fopen(path, "w");
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

void FrameLog::add(char what, double workMs) {
  if (!file_) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::fprintf(file_, "%lld %.3f %c\n", static_cast<long long>(ns), workMs, what);
  // Flushed per line, so a crash keeps the lines before it.
  std::fflush(file_);
}

}  // namespace platform
