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
// as globalToLocal would make it. `shape` is set to the object whose own
// shape decided the answer. `reach` (a finger's press, else null) collects
// the touch targets met on the way.
DisplayObject* hitIn(DisplayObject& obj, Point local, Reach* reach, DisplayObject*& shape) {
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
      DisplayObject* t = hitIn(c, c.fromParent(local), inside, shape);
      if (!t) continue;
      if (obj.mouseChildren) return t;
      if (obj.mouseEnabled) return &obj;
      continue;
    }
    if (!c.mouseEnabled) continue;
    if (obj.mouseEnabled && c.hitShape(c.fromParent(local))) {
      shape = &c;
      return &obj;
    }
    // A container that takes no input lets its shape be passed through.
  }
  if (obj.mouseEnabled && obj.hitShape(local)) {
    shape = &obj;
    return &obj;
  }
  return nullptr;
}

// Could `o` give a hit at `local` (in its own space) as the tree is now, so
// that the walk would stop there if it came to it: a container's walk finds
// a target in it, a leaf covers the point for a container that takes input.
// What gives none cannot change the answer, wherever it stands.
bool canHit(const DisplayObject& o, Point local) {
  if (o.interactive()) {
    DisplayObject* shape = nullptr;
    return hitIn(const_cast<DisplayObject&>(o), local, nullptr, shape) != nullptr;
  }
  return hittable(o) && o.mouseEnabled && o.parent() && o.parent()->mouseEnabled &&
         o.hitShape(local);
}

// The latest change of `o` that a hit can see: a frame shown is not one by
// itself (the content it adds or takes off stamps the clip's children, the
// fields its script writes are stamped where they are).
std::uint64_t hitStamp(const DisplayObject& o) {
  const ChangeStamps& c = o.changes();
  return std::max({c.place, c.look, c.children, c.input});
}

// A change that a hit can see, later than `since`, on `o` or one above it.
bool changedAbove(const DisplayObject* o, std::uint64_t since) {
  for (; o; o = o->parent())
    if (hitStamp(*o) > since) return true;
  return false;
}

// Is `o` drawn behind `hit` and outside it, so that a walk front to back
// that stopped at `hit` never came to it? Where their chains part, `o`'s
// side comes earlier among the children.
bool behind(const DisplayObject& o, const DisplayObject& hit) {
  for (const DisplayObject* side = &o; side->parent(); side = side->parent()) {
    const DisplayObject* parting = side->parent();
    for (const DisplayObject* h = &hit; h->parent(); h = h->parent())
      if (h->parent() == parting)
        return h != side && parting->childIndex(side) < parting->childIndex(h);
  }
  return false;  // `o` is above `hit` or below it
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
  DisplayObject* shape = nullptr;
  return hitAt({x, y}, shape);
}

DisplayObject* Stage::hitAt(Point global, DisplayObject*& shape) {
  shape = nullptr;
  Reach reach{global, touchTargetSize};
  const bool finger = !hoverLooks && touchTargetSize > 0;
  DisplayObject* t = hitIn(*this, fromParent(global), finger ? &reach : nullptr, shape);
  if (reach.nearest) {
    // A press on a touch target's own art stays with it.
    bool onArt = false;
    for (DisplayObject* o = t; o && !onArt; o = o->parent()) onArt = o->touchTarget;
    if (!onArt) {
      t = reach.nearest;
      shape = nullptr;
    }
  }
  if (!t) shape = nullptr;  // a shape met in a subtree that kept its answer to itself
  return t ? t : this;
}

DisplayObject* Stage::pointerTarget() {
  Runtime& r = runtime();
  const bool finger = !hoverLooks && touchTargetSize > 0;
  const bool same = hit_.made && hit_.at.x == pointer_.x && hit_.at.y == pointer_.y &&
                    hit_.finger == finger && hit_.touchSize == touchTargetSize;
  // The sweep brings the stamps of what code wrote up to date; with no hit
  // to keep, it lists only what it stamps itself.
  changed_.clear();
  const std::uint64_t since = same ? hit_.serial : r.changeSerial();
  const std::uint64_t now = r.changes(since, changed_);
  DisplayObject* target = same ? hit_.target.lock().get() : nullptr;
  if (!target || !pointerHitHolds(since)) {
    DisplayObject* shape = nullptr;
    target = hitAt(pointer_, shape);
    ++pointerHitTests_;
    hit_ = {true, pointer_, finger, touchTargetSize, target->weak_from_this(),
            (shape ? shape : this)->weak_from_this(), now};
  }
  hit_.serial = now;
  return target;
}

bool Stage::pointerHitHolds(std::uint64_t since) const {
  if (changed_.empty()) return true;
  if (hit_.finger) return false;  // touch squares reach past what changed
  // What was hit, and everything above it (their places, clips and flags).
  const std::shared_ptr<DisplayObject> shape = hit_.shape.lock();
  if (!shape || !shape->onStage() || changedAbove(shape.get(), since)) return false;
  // What can give a hit at the point now, unless the walk never comes to it
  // (it is drawn behind the shape hit: the walk goes front to back and
  // stopped there). A changed object below another changed one is that
  // one's to answer for.
  for (const DisplayObject* o : changed_)
    if (hitStamp(*o) > since && !changedAbove(o->parent(), since) && !behind(*o, *shape) &&
        canHit(*o, o->globalToLocal(pointer_)))
      return false;
  return true;
}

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
