// Transforms and culling of the renderer: the 2D affine map of a display
// object, its split into a turn and two signed axis scales, the screen box of
// a local rectangle, and the raster size that a drawn size asks for.
//
// Units: pixels of the target on the screen side, design units (the 1280 x
// 810 canvas) on the local side; angles in degrees, clockwise on screen.
#pragma once

#include <array>

#include "runtime/display_object.h"
#include "runtime/stage.h"

namespace platform {

inline constexpr double kCanvasW = 1280, kCanvasH = 810;  // design canvas, units
inline constexpr int kMaxRaster = 4096;  // largest raster side, pixels

// Pixels per design unit on each axis.
struct PixelScale {
  double x = 1, y = 1;
};
// The stage's full-screen size over the canvas, per axis (1 where it has none).
PixelScale pixelScale(const rt::Stage& stage);

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Xf {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Xf operator*(const Xf& l) const {
    return {a * l.a + c * l.b, b * l.a + d * l.b, a * l.c + c * l.d,
            b * l.c + d * l.d, a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
  }
  rt::Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  bool operator==(const Xf&) const = default;
};

// The map of an object's own position, scale and rotation into its parent.
Xf localOf(const rt::DisplayObject& o);
// The same for a placed item of a symbol (position, scale, rotation).
Xf localOf(double x, double y, double scaleX, double scaleY, double rotation);

// The screen-axis box (x0, y0, x1, y1) around a local rectangle under `m`.
std::array<double, 4> screenBox(const rt::Rect& b, const Xf& m);

// Rotation and signed axis scales with M = R(angle) * diag(sx, sy), skew
// dropped; the angle nearest to 0 is chosen, so a mirrored object is a flip,
// not a half turn.
struct Decomposed {
  double angle, sx, sy;
};
Decomposed decompose(const Xf& m);

// Raster side for a drawn side (pixels): the base unless drawn over 1.3 times
// larger, then the base times the next power of 1.25, so that zooms stay crisp
// without a new raster every frame of a tween.
int rasterSize(double base, double drawn);

// Is the local box `b` under `m` outside `view` (a margin of 24 pixels left
// for glows)?
bool outside(const rt::Rect& b, const Xf& m, const rt::Rect& view);

}  // namespace platform
