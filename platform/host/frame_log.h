// An optional log of the desktop loop's frames, for measuring: with the
// environment variable SK_FRAME_LOG=FILE the host appends one line per loop
// iteration, "<wall clock, ns since the epoch> <work, ms> <what>", where what
// is D (a frame drawn and presented), U (nothing changed: nothing drawn), W
// (the next picture waits for its art: the previous one stays up) or - (the
// host does not draw). The work is the iteration's time without its sleep.
// tools/measure/ reads the file.
#pragma once

#include <cstdio>

namespace platform {

class FrameLog {
 public:
  FrameLog();  // opens $SK_FRAME_LOG, if set
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  bool on() const { return file_ != nullptr; }
  // One iteration: `what` as above, `workMs` its time without sleeping.
  void add(char what, double workMs);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace platform
