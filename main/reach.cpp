/*
 * Searches an object's area for a point that a press can use, asking the stage's hit test about
 * the centre and then about grid points. Both searches apply the same test as the public
 * single-point check.
 */
#include "main/reach.h"

#include <algorithm>
#include <limits>

namespace game {

rt::Rect wholeRoot() {
  // A quarter of the largest double keeps the far edge, -big + 2 * big, finite when
  // reachablePoint() adds it up.
  constexpr double big = std::numeric_limits<double>::max() / 4;
  return {-big, -big, 2 * big, 2 * big};
}

bool reaches(rt::Stage& st, const rt::DisplayObject& obj, rt::Point p) {
  for (rt::DisplayObject* t = st.hitTest(p.x, p.y); t; t = t->parent())
    if (t == &obj) return true;
  return false;
}

std::optional<rt::Point> reachablePoint(rt::Stage& st, const rt::DisplayObject& obj,
                                        const rt::Rect& within) {
  if (!obj.shown()) return std::nullopt;
  rt::Rect b = obj.boundsIn(nullptr);
  const double x0 = std::max(b.x, within.x), y0 = std::max(b.y, within.y);
  const double x1 = std::min(b.x + b.w, within.x + within.w),
               y1 = std::min(b.y + b.h, within.y + within.h);
  b = {x0, y0, x1 - x0, y1 - y0};
  if (b.empty()) return std::nullopt;
  auto reaches = [&](rt::Point p) { return game::reaches(st, obj, p); };
  const rt::Point centre{b.x + b.w / 2, b.y + b.h / 2};
  if (reaches(centre)) return centre;
  constexpr int kGrid = 15;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // The half step samples cell centres: a width of 150 is tried at 5, 15, ... 145, never on
      // the border.
      const rt::Point p{b.x + b.w * (i + 0.5) / kGrid, b.y + b.h * (j + 0.5) / kGrid};
      if (reaches(p)) return p;
    }
  return std::nullopt;
}

}  // namespace game
