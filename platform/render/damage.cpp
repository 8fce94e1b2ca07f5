// Where two frames' copy lists differ (damage.h).
#include "platform/render/damage.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

using Call = CopyList::Call;

std::int64_t area(const SDL_Rect& r) { return std::int64_t(r.w) * r.h; }

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

// Adds `b` to the disjoint rectangles `rs`, joining it with every one it overlaps.
void addDisjoint(std::vector<SDL_Rect>& rs, SDL_Rect b) {
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < rs.size(); ++i)
      if (SDL_HasIntersection(&rs[i], &b)) {
        b = unite(b, rs[i]);
        rs.erase(rs.begin() + std::ptrdiff_t(i));
        again = true;
        break;
      }
  }
  rs.push_back(b);
}

// Marks in keptA / keptB the calls of a[0, n) and b[0, m) that a shortest
// edit script between them keeps (Myers' O((n + m) d) difference, matching
// on the calls' hashes). False when it needs more than maxD edits.
bool keepCommon(const Call* a, int n, const Call* b, int m, int maxD, char* keptA, char* keptB) {
  const int most = std::min(maxD, n + m);
  const int off = most + 1;
  std::vector<int> v(std::size_t(2 * most + 3), 0);
  std::vector<int> trace;            // v over k in [-d-1, d+1] at the start of each step d
  std::vector<std::size_t> starts;   // where each step's slice begins in `trace`
  int found = -1;
  for (int d = 0; d <= most && found < 0; ++d) {
    starts.push_back(trace.size());
    trace.insert(trace.end(), v.begin() + (off - d - 1), v.begin() + (off + d + 2));
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1]
                                                                         : v[off + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x].hash == b[y].hash) ++x, ++y;
      v[off + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  int x = n, y = m;
  for (int d = found; d >= 0; --d) {
    const int* slice = trace.data() + starts[std::size_t(d)];
    auto at = [&](int k) { return slice[k + d + 1]; };
    const int k = x - y;
    const int pk = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
    const int px = at(pk), py = px - pk;
    // Where the step's move ended and its run of kept calls began.
    const int sx = d == 0 ? 0 : (pk == k + 1 ? px : px + 1);
    while (x > sx) {
      --x, --y;
      keptA[x] = keptB[y] = 1;
    }
    x = px;
    y = py;
  }
  return true;
}

}  // namespace

std::int64_t Damage::pixels(int w, int h) const {
  if (whole) return std::int64_t(w) * h;
  std::int64_t n = 0;
  for (const SDL_Rect& r : rects) n += area(r);
  return n;
}

std::vector<SDL_Rect> mergeBoxes(std::vector<SDL_Rect> boxes, std::size_t maxRects,
                                 const std::vector<SDL_Rect>& whole) {
  std::vector<SDL_Rect> rs;
  for (const SDL_Rect& b : boxes)
    if (b.w > 0 && b.h > 0) addDisjoint(rs, b);
  auto cap = [&] {
    while (rs.size() > std::max<std::size_t>(maxRects, 1)) {
      std::size_t bi = 0, bj = 1;
      std::int64_t best = std::numeric_limits<std::int64_t>::max();
      for (std::size_t i = 0; i < rs.size(); ++i)
        for (std::size_t j = i + 1; j < rs.size(); ++j) {
          const std::int64_t added = area(unite(rs[i], rs[j])) - area(rs[i]) - area(rs[j]);
          if (added < best) best = added, bi = i, bj = j;
        }
      const SDL_Rect u = unite(rs[bi], rs[bj]);
      rs.erase(rs.begin() + std::ptrdiff_t(bj));
      rs.erase(rs.begin() + std::ptrdiff_t(bi));
      addDisjoint(rs, u);
    }
  };
  cap();
  for (bool grown = true; grown;) {
    grown = false;
    for (const SDL_Rect& w : whole) {
      if (w.w <= 0 || w.h <= 0) continue;
      for (std::size_t i = 0; i < rs.size() && !grown; ++i)
        if (SDL_HasIntersection(&rs[i], &w) && !contains(rs[i], w)) {
          const SDL_Rect u = unite(rs[i], w);
          rs.erase(rs.begin() + std::ptrdiff_t(i));
          addDisjoint(rs, u);
          grown = true;
        }
      if (grown) break;
    }
  }
  return rs;
}

Damage damage(const CopyList& before, const CopyList& after, const DamageLimits& limits) {
  Damage out;
  if (!before.sameArea(after)) {
    out.whole = true;
    return out;
  }
  const std::vector<Call>& a = before.calls();
  const std::vector<Call>& b = after.calls();
  // The common start and end, then the difference of what lies between.
  std::size_t lo = 0;
  while (lo < a.size() && lo < b.size() && sameDrawing(a[lo], b[lo])) ++lo;
  std::size_t ea = a.size(), eb = b.size();
  while (ea > lo && eb > lo && sameDrawing(a[ea - 1], b[eb - 1])) --ea, --eb;
  std::vector<char> keptA(ea - lo, 0), keptB(eb - lo, 0);
  if (!keepCommon(a.data() + lo, int(ea - lo), b.data() + lo, int(eb - lo), limits.maxEdits,
                  keptA.data(), keptB.data())) {
    out.whole = true;
    return out;
  }
  // Kept pairs are checked in full (equal hashes of different calls are
  // then redrawn as changed).
  for (std::size_t i = 0, j = 0; i < keptA.size() && j < keptB.size();) {
    if (!keptA[i]) {
      ++i;
      continue;
    }
    if (!keptB[j]) {
      ++j;
      continue;
    }
    if (!sameDrawing(a[lo + i], b[lo + j])) keptA[i] = keptB[j] = 0;
    ++i, ++j;
  }
  std::vector<SDL_Rect> boxes, inexact;
  for (std::size_t i = 0; i < keptA.size(); ++i)
    if (!keptA[i]) boxes.push_back(a[lo + i].box);
  for (std::size_t j = 0; j < keptB.size(); ++j)
    if (!keptB[j]) boxes.push_back(b[lo + j].box);
  if (boxes.empty()) return out;
  for (const Call& c : b)
    if (!c.exact && c.box.w > 0 && c.box.h > 0) inexact.push_back(c.box);
  out.rects = mergeBoxes(std::move(boxes), limits.maxRects, inexact);
  const std::int64_t all = std::int64_t(after.width()) * after.height();
  if (double(out.pixels(after.width(), after.height())) > limits.wholeShare * double(all)) {
    out.whole = true;
    out.rects.clear();
  }
  return out;
}

}  // namespace platform
