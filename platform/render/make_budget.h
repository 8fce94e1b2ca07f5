// What one pass over the tree may make on the drawing thread (text, rounded
// fills, turned and mirrored rasters, glows), and how much of its frame is
// still missing. Each texture is quick to make, but a new screen may want
// many: past a few milliseconds of the pass the rest wait for the next frame,
// and the frame counts as waiting, so no frame grows long. Shared by the
// walk, the texture cache and the text, which ask it before making anything.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace platform {

class MakeBudget {
 public:
  // Milliseconds of a pass (from begin()) in which textures may still be made.
  static constexpr double kMakeMs = 5;

  // A pass begins now. `unbounded`: everything may be made, however long
  // it takes (a draw that waits for all of its art).
  void begin(bool unbounded) {
    start_ = SDL_GetPerformanceCounter();
    made_ = 0;
    missing_ = 0;
    unbounded_ = unbounded;
  }

  // May a texture be made now? At least one a pass, however long the walk;
  // refused, the frame counts as waiting. Never while held (and a refusal
  // then counts for nothing: the item is out of view).
  bool mayMake() {
    if (held_) return false;
    if (unbounded_) return true;
    if (elapsedMs() < kMakeMs || made_ == 0) {
      ++made_;
      return true;
    }
    ++missing_;
    return false;
  }

  // May a texture the frame can do without be made now (a scaled item's
  // raster at its drawn size: the scaled copy stands in)? As mayMake, but a
  // refusal does not make the frame wait.
  bool mayMakeSpare() {
    if (held_ || (!unbounded_ && elapsedMs() >= kMakeMs)) return false;
    ++made_;
    return true;
  }

  // Art of the frame is not made yet and nothing stands in: the frame waits.
  void waitFor() { ++missing_; }

  // Textures of this pass that are not made yet (0: the frame is whole).
  std::size_t missing() const { return missing_; }

  // Is everything to be made now (see begin)?
  bool unbounded() const { return unbounded_; }

  // While held (an item out of view is walked), its textures count as used
  // but none is made; its art may be asked for ahead.
  void hold(bool on) { held_ = on; }
  bool held() const { return held_; }

 private:
  // Milliseconds since begin().
  double elapsedMs() const {
    return double(SDL_GetPerformanceCounter() - start_) * 1000.0 /
           double(SDL_GetPerformanceFrequency());
  }

  Uint64 start_ = 0;         // performance counter at begin()
  int made_ = 0;             // textures made in this pass
  std::size_t missing_ = 0;  // textures of this pass not made (see missing)
  bool unbounded_ = false;   // see begin
  bool held_ = false;        // see hold
};

}  // namespace platform
