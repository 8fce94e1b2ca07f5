// Where a finger can press an item: a point of the item's area from which a
// press reaches the item (or one of its children), as hit-testing decides.
// The console's presses, the autoplay bot's aim and the monkey's presses use it.
#pragma once

#include <optional>

#include "runtime/stage.h"

namespace game {

// Whether a press at `p` (root units) reaches `obj` (or one of its children).
bool reaches(rt::Stage& stage, const rt::DisplayObject& obj, rt::Point p);

// A point (root units) of `obj`'s global bounds, cut to `within` (root units),
// whose press reaches `obj`: its centre when that does, else the first of a
// 15 x 15 grid over the area that does. None when `obj` is not shown, has no
// area there, or everything in that area is covered by something in front.
std::optional<rt::Point> reachablePoint(rt::Stage& stage, const rt::DisplayObject& obj,
                                        const rt::Rect& within);

// The whole root (for an unbounded search).
rt::Rect wholeRoot();

}  // namespace game
