// Finding the fields that code wrote: each object keeps the drawn fields as
// the previous sweep saw them, and a sweep stamps the ones that differ. The
// changes the runtime makes itself are stamped where they happen.
#include <cstring>
#include <tuple>

#include "runtime/runtime.h"
#include "runtime/stage.h"

namespace rt {

namespace {

// Compares `now` (a tuple of references to the fields) with `seen` and
// remembers it; true when they differ.
template <class Seen, class Now>
bool differs(Seen& seen, const Now& now) {
  if (seen == now) return false;
  seen = now;
  return true;
}

}  // namespace

bool Image::lookChanged() { return differs(seenLook_, std::tie(asset, width, height)); }

bool Fill::lookChanged() { return differs(seenLook_, std::tie(width, height, color, radius)); }

bool TextField::lookChanged() {
  return differs(seenLook_, std::tie(text, font, size, color, align, width, height, outline));
}

void DisplayObject::sweepChanges(std::uint64_t since, std::vector<DisplayObject*>& out) {
  const unsigned button = buttonMode ? static_cast<unsigned>(runtime_->stage().buttonLook(*this)) : 0;
  const unsigned flags = unsigned(visible) | unsigned(buttonMode) << 1 |
                         unsigned(clipChildren) << 2 | button << 3;
  const std::array<double, 6> transform{x, y, scaleX, scaleY, rotation, alpha};
  Placement& s = seen_;
  // Fields compared as they are stored, so that a NaN written again is no change.
  auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  // An object seen for the first time is new on the display list: its joining
  // is stamped already, so its fields are only recorded.
  const bool first = !swept_;
  swept_ = true;
  if (first || flags != s.flags || !same(transform, s.transform) ||
      (clipChildren && !same(std::array<double, 4>{clipRect.x, clipRect.y, clipRect.w, clipRect.h},
                             s.clip)) ||
      ((!filters.empty() || !s.filters.empty()) && filters != s.filters)) {
    s.transform = transform;
    s.flags = flags;
    s.clip = {clipRect.x, clipRect.y, clipRect.w, clipRect.h};
    s.filters = filters;
    if (!first) stamp(&ChangeStamps::place);
  }
  if (lookChanged() && !first) stamp(&ChangeStamps::look);
  if (stamps_.latest() > since) out.push_back(this);
  for (auto& c : children_) c->sweepChanges(since, out);
}

}  // namespace rt
