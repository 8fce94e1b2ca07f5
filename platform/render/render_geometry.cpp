#include "platform/render/render_geometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kUpgrade = 1.3;  // drawn this much larger than the raster: raster again
constexpr double kStep = 1.25;    // raster sizes above the base come in these steps
}  // namespace

PixelScale pixelScale(const rt::Stage& stage) {
  return {stage.fullScreenWidth > 0 ? stage.fullScreenWidth / kCanvasW : 1,
          stage.fullScreenHeight > 0 ? stage.fullScreenHeight / kCanvasH : 1};
}

Xf localOf(double x, double y, double scaleX, double scaleY, double rotation) {
  double cs = 1, sn = 0;  // most items are not turned: no trigonometry for them
  if (rotation != 0) {
    const double r = rotation * kPi / 180.0;
    cs = std::cos(r);
    sn = std::sin(r);
  }
  return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

Xf localOf(const rt::DisplayObject& o) { return localOf(o.x, o.y, o.scaleX, o.scaleY, o.rotation); }

std::array<double, 4> screenBox(const rt::Rect& b, const Xf& m) {
  rt::Point p[4] = {m.apply(b.x, b.y), m.apply(b.x + b.w, b.y), m.apply(b.x, b.y + b.h),
                    m.apply(b.x + b.w, b.y + b.h)};
  std::array<double, 4> out{p[0].x, p[0].y, p[0].x, p[0].y};
  for (auto q : p) {
    out[0] = std::min(out[0], q.x), out[2] = std::max(out[2], q.x);
    out[1] = std::min(out[1], q.y), out[3] = std::max(out[3], q.y);
  }
  return out;
}

Decomposed decompose(const Xf& m) {
  // Not turned (nor mirrored on x): what the general case below gives, exactly,
  // without its hypot and atan2 (hypot(a, 0) is a, and the angle rounds to 0).
  if (m.b == 0 && m.a > 0) return {0, m.a, (m.a * m.d - m.b * m.c) / m.a};
  double sx = std::hypot(m.a, m.b);
  if (sx == 0) return {0, 0, 0};
  double angle = std::atan2(m.b, m.a) * 180.0 / kPi;
  double sy = (m.a * m.d - m.b * m.c) / sx;
  if (angle > 90 || angle < -90) {
    angle += angle > 0 ? -180 : 180;
    sx = -sx;
    sy = -sy;
  }
  if (std::abs(angle) < 1e-4) angle = 0;
  return {angle, sx, sy};
}

int rasterSize(double base, double drawn) {
  double px = base;
  if (drawn > base * kUpgrade && base > 0) {
    double steps = std::ceil(std::log(drawn / base) / std::log(kStep));
    px = base * std::pow(kStep, steps);
  }
  return std::clamp(static_cast<int>(std::lround(px)), 1, kMaxRaster);
}

bool outside(const rt::Rect& b, const Xf& m, const rt::Rect& view) {
  auto [x0, y0, x1, y1] = screenBox(b, m);
  constexpr double kMargin = 24;
  return x1 < view.x - kMargin || y1 < view.y - kMargin || x0 > view.x + view.w + kMargin ||
         y0 > view.y + view.h + kMargin;
}

}  // namespace platform
