#include "platform/render/letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform {

Letterbox letterbox(int pw, int ph, int ow, int oh) {
  if (pw <= 0 || ph <= 0 || ow <= 0 || oh <= 0) return {};
  // (SDL's UpdateLogicalSize, in its float arithmetic.)
  const float want = float(pw) / float(ph), real = float(ow) / float(oh);
  Letterbox b{0, 0, ow, oh};
  if (std::fabs(want - real) < 0.0001f) return b;
  if (want > real) {
    const float scale = float(ow) / float(pw);
    b.h = int(std::floor(double(float(ph) * scale)));
    b.y = (oh - b.h) / 2;
  } else {
    const float scale = float(oh) / float(ph);
    b.w = int(std::floor(double(float(pw) * scale)));
    b.x = (ow - b.w) / 2;
  }
  return b;
}

std::vector<BoxScaler::Tap> BoxScaler::taps(int n, int m) {
  std::vector<Tap> t(std::size_t(std::max(m, 0)));
  for (int i = 0; i < m; ++i) {
    // The centre of output pixel i on the picture, in 1/256 of a pixel,
    // less half a pixel: ((i + 0.5) * n / m - 0.5) * 256, rounded down.
    const long long num = (2LL * i + 1) * n * 256 - 256LL * m, den = 2LL * m;
    long long u = num >= 0 ? num / den : -((-num + den - 1) / den);
    if (u < 0) u = 0;
    Tap& k = t[std::size_t(i)];
    k.at = int(u >> 8);
    k.w = std::uint32_t(u & 255);
    if (k.at >= n - 1) k.at = n - 1, k.w = 0;
    k.next = std::min(k.at + 1, n - 1);
  }
  return t;
}

void BoxScaler::resize(int pw, int ph, const Letterbox& box) {
  if (pw == pw_ && ph == ph_ && box == box_) return;
  pw_ = pw, ph_ = ph, box_ = box;
  cols_ = taps(pw, box.w);
  rows_ = taps(ph, box.h);
}

// The output pixels [first, last] whose taps meet the picture's [lo, hi]
// (first > last: none); the taps only grow along the axis.
void BoxScaler::span(const std::vector<Tap>& t, int lo, int hi, int& first, int& last) {
  first = int(std::partition_point(t.begin(), t.end(), [&](const Tap& k) { return k.next < lo; }) -
              t.begin());
  last = int(std::partition_point(t.begin(), t.end(), [&](const Tap& k) { return k.at <= hi; }) -
             t.begin()) - 1;
}

SDL_Rect BoxScaler::reach(const SDL_Rect& changed) const {
  if (changed.w <= 0 || changed.h <= 0) return {0, 0, 0, 0};
  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  span(cols_, changed.x, changed.x + changed.w - 1, x0, x1);
  span(rows_, changed.y, changed.y + changed.h - 1, y0, y1);
  if (x1 < x0 || y1 < y0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

SDL_Rect BoxScaler::source(const SDL_Rect& part) const {
  const Tap &l = cols_[std::size_t(part.x)], &r = cols_[std::size_t(part.x + part.w - 1)];
  const Tap &t = rows_[std::size_t(part.y)], &b = rows_[std::size_t(part.y + part.h - 1)];
  return {l.at, t.at, r.next - l.at + 1, b.next - t.at + 1};
}

namespace {

// The four channels of p and q mixed, q weighing w of 256 (two channels at a
// time, each in its own 16 bits).
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t ag = (((p >> 8) & 0xFF00FFu) * v + ((q >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

void BoxScaler::scale(const std::uint32_t* picture, const SDL_Rect& from, std::uint32_t* out,
                      int outPitch, const SDL_Rect& part) const {
  for (int j = 0; j < part.h; ++j) {
    const Tap& ty = rows_[std::size_t(part.y + j)];
    const std::uint32_t* a = picture + std::size_t(ty.at - from.y) * std::size_t(from.w);
    const std::uint32_t* b = picture + std::size_t(ty.next - from.y) * std::size_t(from.w);
    std::uint32_t* o = out + std::size_t(j) * std::size_t(outPitch);
    for (int i = 0; i < part.w; ++i) {
      const Tap& tx = cols_[std::size_t(part.x + i)];
      const int c = tx.at - from.x, d = tx.next - from.x;
      o[i] = mix(mix(a[c], a[d], tx.w), mix(b[c], b[d], tx.w), ty.w);
    }
  }
}

}  // namespace platform
