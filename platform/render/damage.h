// Where two frames differ: the picture on screen drew one copy list, the new
// frame has another; the pixels can differ only under the calls that are not
// in both. The lists are matched call by call in order (Myers' difference of
// the two sequences, on the calls' hashes, after their common start and end):
// a call in both draws the same pixels in the same order relative to every
// other call in both, so outside the boxes of the calls that came, went or
// changed (old places and new) every pixel is composed of the same calls on
// the same black, and stays as it is.
//
// The boxes are merged into a few disjoint rectangles (overlapping ones
// joined, then the pairs that add the least area, down to a cap); a
// rectangle that cuts into a scaled or turned copy is grown to hold it (SDL
// resamples such a copy from where its clip begins, so clipped it would not
// give the same pixels). When the rectangles come to a large share of the
// area, or the lists differ too much to match cheaply, or their areas
// differ, the frame is redrawn whole.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/copy_list.h"

namespace platform {

struct Damage {
  bool whole = false;          // redraw everything
  std::vector<SDL_Rect> rects;  // else these disjoint rectangles (none: nothing differs)
  // Pixels to redraw: the area's when whole, else the rectangles'.
  std::int64_t pixels(int w, int h) const;
};

struct DamageLimits {
  std::size_t maxRects = 8;   // rectangles at most
  double wholeShare = 0.6;    // redraw whole from this share of the area on
  int maxEdits = 512;         // calls added plus removed beyond which the lists are not matched
};

// What must be redrawn to turn the picture of `before` into that of `after`.
Damage damage(const CopyList& before, const CopyList& after, const DamageLimits& limits = {});

// Merges `boxes` into at most `maxRects` disjoint rectangles covering them all
// (empty boxes dropped); then grows them over every box of `whole` that one
// cuts into, merging again. Returns the rectangles.
std::vector<SDL_Rect> mergeBoxes(std::vector<SDL_Rect> boxes, std::size_t maxRects,
                                 const std::vector<SDL_Rect>& whole = {});

}  // namespace platform
