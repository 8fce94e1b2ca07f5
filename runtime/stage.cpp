#include "runtime/stage.h"

#include "runtime/runtime.h"

#include <algorithm>

namespace rt {

namespace {

// Can the object be hit at all? A hidden object cannot, nor one scaled to
// nothing on an axis (a shrunk-away icon covers no point, though the inverse
// of its transform would map every point onto its origin).
bool hittable(const DisplayObject& o) { return o.visible && o.scaleX != 0 && o.scaleY != 0; }

// The drawn box `b` grown about its middle to at least `size` on each axis.
Rect grown(Rect b, double size) {
  if (b.w < size) {
    b.x -= (size - b.w) / 2;
    b.w = size;
  }
  if (b.h < size) {
    b.y -= (size - b.h) / 2;
    b.h = size;
  }
  return b;
}

// A finger's press: of the touch targets whose squares hold the point and
// that the walk met before what it hit (so in front of it), the one whose
// middle is nearest.
struct Reach {
  Point global;
  double size = 0;  // Stage::touchTargetSize, root units
  DisplayObject* nearest = nullptr;
  double distance = 0;  // squared, root units, from the point to nearest's middle

  void consider(DisplayObject& target) {
    const Rect art = target.boundsIn(nullptr);
    if (art.empty() || !grown(art, size).contains(global)) return;
    const double dx = global.x - (art.x + art.w / 2), dy = global.y - (art.y + art.h / 2);
    const double d = dx * dx + dy * dy;
    if (!nearest || d < distance) {  // a tie goes to the one in front, met first
      nearest = &target;
      distance = d;
    }
  }
};

// Top-most target under a point inside `obj`, given in `obj`'s own space, or
// null. Each object's point is its parent's through its own transform, once,
// as globalToLocal would make it. `reach` (a finger's press, else null)
// collects the touch targets met on the way.
DisplayObject* hitIn(DisplayObject& obj, Point local, Reach* reach) {
  if (!hittable(obj)) return nullptr;
  if (obj.clipChildren && !obj.clipRect.contains(local)) return nullptr;
  if (reach && obj.touchTarget && obj.mouseEnabled) reach->consider(obj);
  // Below a container that keeps its children from being targets, a touch
  // target's square does not count (its own art still reaches the container).
  Reach* inside = obj.mouseChildren ? reach : nullptr;
  const auto& kids = obj.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    DisplayObject& c = **it;
    if (!hittable(c)) continue;
    if (c.interactive()) {
      DisplayObject* t = hitIn(c, c.fromParent(local), inside);
      if (!t) continue;
      if (obj.mouseChildren) return t;
      if (obj.mouseEnabled) return &obj;
      continue;
    }
    if (!c.mouseEnabled) continue;
    // A container that takes no input lets its shape be passed through.
    if (obj.mouseEnabled && c.hitShape(c.fromParent(local))) return &obj;
  }
  if (obj.mouseEnabled && obj.hitShape(local)) return &obj;
  return nullptr;
}

bool contains(const std::vector<std::weak_ptr<DisplayObject>>& chain, const DisplayObject* o) {
  return std::any_of(chain.begin(), chain.end(),
                     [o](const auto& w) { return w.lock().get() == o; });
}

}  // namespace

Stage::Stage() : DisplayObject("stage") {}

void Stage::told(Input what, double a, double b) {
  if (onInput) onInput(what, a, b);
}

void Stage::resize(int width, int height) {
  Runtime::Scope scope(runtime());
  fullScreenWidth = width;
  fullScreenHeight = height;
  stamp(&ChangeStamps::place);  // the whole picture is drawn anew
  Event e{EventType::Resize, this};
  dispatch(e);
  told(Input::Resize, width, height);
}

void Stage::activate() {
  Runtime::Scope scope(runtime());
  Event e{EventType::Activate, this};
  dispatch(e);
  told(Input::Activate, 0, 0);
}

void Stage::deactivate() {
  Runtime::Scope scope(runtime());
  Event e{EventType::Deactivate, this};
  dispatch(e);
  told(Input::Deactivate, 0, 0);
}

bool Stage::isHovered(const DisplayObject* o) const { return contains(hoverChain_, o); }

bool Stage::isHeld(const DisplayObject* o) const {
  return down_ && contains(pressChain_, o) && contains(hoverChain_, o);
}

Stage::ButtonLook Stage::buttonLook(const DisplayObject& o) const {
  if (isHeld(&o)) return ButtonLook::Held;
  if (hoverLooks && !down_ && isHovered(&o)) return ButtonLook::Hovered;
  return ButtonLook::Plain;
}

Rect Stage::touchBounds(const DisplayObject& o) const {
  const Rect art = o.boundsIn(nullptr);
  return o.touchTarget && !art.empty() ? grown(art, touchTargetSize) : art;
}

DisplayObject* Stage::hitTest(double x, double y) {
  Reach reach{{x, y}, touchTargetSize};
  const bool finger = !hoverLooks && touchTargetSize > 0;
  DisplayObject* t = hitIn(*this, fromParent({x, y}), finger ? &reach : nullptr);
  if (reach.nearest) {
    // A press on a touch target's own art stays with it.
    bool onArt = false;
    for (DisplayObject* o = t; o && !onArt; o = o->parent()) onArt = o->touchTarget;
    if (!onArt) t = reach.nearest;
  }
  return t ? t : this;
}

DisplayObject* Stage::pointerTarget() { return hitTest(pointer_.x, pointer_.y); }

std::vector<std::weak_ptr<DisplayObject>> Stage::pointerChain() {
  std::vector<std::weak_ptr<DisplayObject>> chain;
  for (DisplayObject* at = pointerTarget(); at; at = at->parent())
    chain.push_back(at->weak_from_this());
  return chain;
}

void Stage::updateHover(double x, double y) {
  auto now = pointerChain();
  auto old = hoverChain_;
  hoverChain_ = now;
  for (const auto& w : old) {  // deepest first
    auto o = w.lock();
    if (o && !contains(now, o.get())) {
      Event e{EventType::Out, o.get(), nullptr, x, y};
      o->dispatch(e);
    }
  }
  for (auto it = now.rbegin(); it != now.rend(); ++it) {  // outermost first
    auto o = it->lock();
    if (o && !contains(old, o.get())) {
      Event e{EventType::Over, o.get(), nullptr, x, y};
      o->dispatch(e);
    }
  }
}

void Stage::pointerMove(double x, double y) {
  Runtime::Scope scope(runtime());
  pointer_ = {x, y};
  updateHover(x, y);
  told(Input::Move, x, y);
}

void Stage::pointerDown(double x, double y) {
  Runtime::Scope scope(runtime());
  pointer_ = {x, y};
  updateHover(x, y);
  down_ = true;
  pressChain_ = pointerChain();
  {
    auto target = pressChain_.front().lock();
    Event e{EventType::Press, target.get(), nullptr, x, y};
    target->dispatchBubbling(e);
  }
  // (Told once the press holds nothing alive that its handlers let go.)
  told(Input::Down, x, y);
}

void Stage::pointerUp(double x, double y) {
  Runtime::Scope scope(runtime());
  pointer_ = {x, y};
  down_ = false;
  releaseAt(x, y);
  updateHover(x, y);
  told(Input::Up, x, y);
}

void Stage::releaseAt(double x, double y) {
  auto upChain = pointerChain();
  auto target = upChain.front().lock();
  Event up{EventType::Release, target.get(), nullptr, x, y};
  target->dispatchBubbling(up);
  // A click goes to the deepest item that was under both the press and the release.
  std::shared_ptr<DisplayObject> common;
  for (const auto& w : upChain) {
    auto o = w.lock();
    if (o && contains(pressChain_, o.get())) {
      common = o;
      break;
    }
  }
  pressChain_.clear();
  if (common && common.get() != this) {
    Event click{EventType::Click, common.get(), nullptr, x, y};
    common->dispatchBubbling(click);
  }
}

}  // namespace rt
