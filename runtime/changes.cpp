// Finding the fields that code wrote: each object keeps the drawn fields as
// the previous sweep saw them, and a sweep stamps the ones that differ. The
// changes the runtime makes itself are stamped where they happen.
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
  const int button = buttonMode ? static_cast<int>(runtime_->stage().buttonLook(*this)) : 0;
  Placement& s = seen_;
  // An object seen for the first time is new on the display list: its joining
  // is stamped already, so its fields are only recorded.
  const bool first = !swept_;
  swept_ = true;
  if (first) s.buttonMode = !buttonMode;  // differs, so that it is all recorded
  if (std::tie(s.x, s.y, s.scaleX, s.scaleY, s.rotation, s.alpha, s.visible, s.buttonMode,
               s.clipChildren, s.button) !=
          std::tie(x, y, scaleX, scaleY, rotation, alpha, visible, buttonMode, clipChildren,
                   button) ||
      (clipChildren && std::tie(s.clipRect.x, s.clipRect.y, s.clipRect.w, s.clipRect.h) !=
                           std::tie(clipRect.x, clipRect.y, clipRect.w, clipRect.h)) ||
      s.filters != filters) {
    std::tie(s.x, s.y, s.scaleX, s.scaleY, s.rotation, s.alpha, s.visible, s.buttonMode,
             s.clipChildren, s.button) = std::tie(x, y, scaleX, scaleY, rotation, alpha, visible,
                                                  buttonMode, clipChildren, button);
    s.clipRect = clipRect;
    s.filters = filters;
    if (!first) stamp(&ChangeStamps::place);
  }
  if (lookChanged() && !first) stamp(&ChangeStamps::look);
  if (stamps_.latest() > since) out.push_back(this);
  for (auto& c : children_) c->sweepChanges(since, out);
}

}  // namespace rt
