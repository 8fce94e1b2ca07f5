// The kit that places part drawings by their pivots: the viewBoxes of the
// people's parts and of the effects (each SVG is drawn around its pivot, see
// tools/art/char_lib.py and char_people.py), and the item that puts a part's
// pivot on a point, turned and scaled about it. Shared by the people
// (characters.cpp) and the pictures made of their parts (how_to_play.cpp).
#pragma once

#include <cmath>
#include <string>

#include "runtime/library.h"

namespace art::parts {

inline constexpr double kPi = 3.14159265358979323846;

// viewBox of each part relative to its pivot (tools/art/char_lib.py).
struct Box {
  double x, y, w, h;
};
inline constexpr Box kHeadBox{-80, -130, 160, 165};    // pivot: neck
inline constexpr Box kTorsoBox{-70, -105, 140, 200};   // pivot: hip
inline constexpr Box kArmBox{-45, -16, 90, 180};       // pivot: shoulder
inline constexpr Box kLegBox{-26, -16, 74, 142};       // pivot: hip
inline constexpr Box kSitLegsBox{-50, -20, 100, 100};  // pivot: hips on the seat
inline constexpr Box kBustBox{-90, -150, 180, 200};    // pivot: base of the shoulders
// Effects (tools/art/char_people.py, FX_BOXES).
inline constexpr Box kHeartBox{-20, -20, 40, 38};
inline constexpr Box kBangBox{-32, -64, 64, 68};  // pivot: tip of the bubble's tail
inline constexpr Box kBalloonBox{-34, -150, 68, 154};
inline constexpr Box kBadgeBox{-44, -44, 88, 88};
inline constexpr Box kSweatBox{-8, -12, 16, 22};
inline constexpr Box kEdgeBox{-120, -50, 124, 100};  // pivot: the arrow's tip, pointing right

struct Pt {
  double x, y;
};

// Rotates a vector clockwise on screen (y down) by `deg`.
inline Pt rotate(Pt v, double deg) {
  double r = deg * kPi / 180.0, c = std::cos(r), s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// A part image whose pivot lands on `at`, rotated about it and scaled.
inline rt::Item part(const std::string& asset, Box b, Pt at, double deg = 0, double sx = 1,
                     double sy = 1) {
  Pt o = rotate({b.x * sx, b.y * sy}, deg);
  rt::Item it = rt::image(asset, at.x + o.x, at.y + o.y, b.w, b.h);
  it.at.rotation = deg;
  it.at.scaleX = sx;
  it.at.scaleY = sy;
  return it;
}

}  // namespace art::parts
