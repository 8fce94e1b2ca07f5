// A picture scaled into a target of another size: where SDL's logical size
// puts it (scaled to fit, centred, bars on the two other sides) and a
// bilinear scaler into that box whose every output pixel is a function of
// the picture's pixels alone, so that scaling a part of the box gives the
// pixels that scaling it whole gives there (SDL's own scaled copy resamples
// from wherever its clip begins, and cannot be cut). The software renderer's
// letterboxed frames redraw only what changed through it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

struct Letterbox {
  int x = 0, y = 0;  // the box's top left in the output, pixels
  int w = 0, h = 0;  // its size, pixels (0: nothing shows)
  bool operator==(const Letterbox&) const = default;
};

// The box of a pw x ph picture in an ow x oh output, with SDL's arithmetic
// (SDL_RenderSetLogicalSize, no integer scale), so it is where input lands.
Letterbox letterbox(int pw, int ph, int ow, int oh);

class BoxScaler {
 public:
  // For a pw x ph picture into `box` (nothing done when they are as before).
  void resize(int pw, int ph, const Letterbox& box);
  // The box's pixels (in box coordinates) that a change of the picture's
  // pixels `changed` can change; empty when none.
  SDL_Rect reach(const SDL_Rect& changed) const;
  // The picture's pixels that the box's pixels `part` are made of.
  SDL_Rect source(const SDL_Rect& part) const;
  // Writes the box's pixels `part` into `out` (its first row and column;
  // `outPitch` pixels a row) from `from`, the picture's pixels at
  // source(part) (`from.w` a row). Pixels are 32-bit, each byte a channel.
  void scale(const std::uint32_t* picture, const SDL_Rect& from, std::uint32_t* out, int outPitch,
             const SDL_Rect& part) const;

 private:
  struct Tap {
    int at = 0;            // the picture's pixel before the output pixel's centre
    int next = 0;          // and the one after it (the same at the edge)
    std::uint32_t w = 0;   // the weight of `next`, 0-255 of 256
  };
  static std::vector<Tap> taps(int n, int m);
  static void span(const std::vector<Tap>& t, int lo, int hi, int& first, int& last);
  int pw_ = 0, ph_ = 0;   // the picture's size
  Letterbox box_;         // the box
  std::vector<Tap> cols_, rows_;  // per column and row of the box
};

}  // namespace platform
