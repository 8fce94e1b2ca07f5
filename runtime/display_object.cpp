/*
 * Maintains the tree of drawn objects, runs their event handlers and converts points between their
 * spaces. Adding a child stores it, then sets its parent link, clip counts, stage marks and clip
 * list, and only then runs hooks and handlers, so that scripts meet a finished tree. Removal takes
 * the same bookkeeping back. Events run on one object or up its parent chain, and geometry chains
 * each object's transform up to the root or back down.
 */
#include "runtime/display_object.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>

#include "runtime/clip.h"
#include "runtime/runtime.h"
#include "runtime/stage.h"

namespace rt {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
}

DisplayObject::DisplayObject(std::string instanceName)
    : name(std::move(instanceName)), runtime_(&Runtime::current()) {}

DisplayObject::~DisplayObject() {
  for (auto& c : children_) {
    // Others may still share the child, so it must not keep a pointer to a dead parent.
    c->parent_ = nullptr;
    if (c->onStage_) c->markOnStage(false);  // the display root itself is going
  }
  if (contentOf_) contentOf_->contentDied(contentSlot_);
}

void DisplayObject::stamp(std::uint64_t ChangeStamps::*kind) {
  stamps_.*kind = ++runtime_->changeSerial_;
}

DisplayObject& DisplayObject::addChild(std::shared_ptr<DisplayObject> child) {
  return addChildAt(std::move(child), children_.size());
}

DisplayObject& DisplayObject::addChildAt(std::shared_ptr<DisplayObject> child, std::size_t index) {
  DisplayObject& ref = *child;
  if (child->parent_ == this) {
    // Re-ordering within the same parent.
    auto it = std::find(children_.begin(), children_.end(), child);
    std::size_t from = static_cast<std::size_t>(it - children_.begin());
    children_.erase(it);
    // The index counts positions before the move, and the erase shifted later children down by
    // one. Moving a from 0 to 2 in [a, b, c] inserts at 1 and gives [b, a, c].
    if (index > from) --index;
    children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())),
                     std::move(child));
    // A re-order leaves the counts and stage marks as they are, but the clips' place in the list
    // changes. Linking must follow the insert, because it reads the new child order.
    if (onStage_ && ref.clips_) {
      runtime_->clips_.unlink(ref);
      runtime_->clips_.link(ref);
    }
    stamp(&ChangeStamps::children);
    return ref;
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  // An index past the end is cut to the size, so it appends. The pointer is copied because child
  // is still used below.
  children_.insert(children_.begin() + static_cast<long>(std::min(index, children_.size())),
                   child);
  adopt(ref);
  child->attachTo(this);
  return ref;
}

void DisplayObject::adopt(DisplayObject& child) {
  assert(child.runtime_ == runtime_ && "an object joins a tree of its own runtime");
  child.parent_ = this;
  // Every ancestor gains the child's whole count: a subtree with 3 clips adds 3 to each object up
  // to the root.
  if (child.clips_)
    for (DisplayObject* at = this; at; at = at->parent_) at->clips_ += child.clips_;
  if (onStage_) {
    child.markOnStage(true);
    runtime_->clips_.link(child);
  }
  stamp(&ChangeStamps::children);
  child.stamp(&ChangeStamps::place);
}

void DisplayObject::release(DisplayObject& child) {
  child.parent_ = nullptr;
  if (child.clips_)
    for (DisplayObject* at = this; at; at = at->parent_) at->clips_ -= child.clips_;
  if (child.onStage_) {
    // Only the ancestors' counts were lowered above. The child's own counts still stand, and
    // unlink needs them to find its clips.
    runtime_->clips_.unlink(child);
    child.markOnStage(false);
  }
  stamp(&ChangeStamps::children);
}

// Runs no hooks, so the whole subtree is marked before the first script can ask about any part of
// it.
void DisplayObject::markOnStage(bool on) {
  onStage_ = on;
  for (auto& c : children_) c->markOnStage(on);
}

// The caller holds the object (addChildAt its argument, the walk below a copy
// of the children) while scripts run that may detach it.
void DisplayObject::attachTo(DisplayObject* parent) {
  onAdded();
  // onAdded may have removed or moved the object. If it moved, the addChild that moved it has
  // already sent any notice due.
  if (parent_ == parent && onStage()) notifyAddedToStage();
}

void DisplayObject::notifyAddedToStage() {
  onAddedToStage();
  if (hasListener(EventType::AddedToStage)) {
    Event e{EventType::AddedToStage, this};
    dispatch(e);
  }
  // The object's own hook and handlers have run by now, so parents hear before children. A child
  // that a script takes away during the walk fails the parent test and is skipped.
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this) c->notifyAddedToStage();
}

std::shared_ptr<DisplayObject> DisplayObject::removeChild(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return {};
  // Taken out before the erase, so the child outlives release even when the tree was its last
  // owner.
  std::shared_ptr<DisplayObject> out = std::move(*it);
  children_.erase(it);
  release(*out);
  return out;
}

void DisplayObject::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

std::size_t DisplayObject::childIndex(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return i;
  return std::numeric_limits<std::size_t>::max();
}

DisplayObject* DisplayObject::child(std::string_view instanceName) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->name == instanceName) return it->get();
  return nullptr;
}

DisplayObject* DisplayObject::find(std::string_view path) const {
  const DisplayObject* at = this;
  // For "a.b" the first pass finds a and leaves "b"; the second sees no dot and stops at that
  // child. A name that is not found makes at null, which ends the loop and is the result.
  while (at) {
    std::size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    if (head.empty()) return nullptr;  // "", "a." and ".a" name nothing
    at = at->child(head);
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return const_cast<DisplayObject*>(at);
}

Stage* DisplayObject::stage() const { return onStage_ ? &runtime_->stage() : nullptr; }

bool DisplayObject::shown() const {
  if (!onStage_) return false;
  for (const DisplayObject* at = this; at; at = at->parent_)
    if (!at->visible) return false;
  return true;
}

void DisplayObject::on(EventType type, Handler h) {
  if (hasListener(type, h)) return;
  bindings_.push_back({type, std::make_shared<const Handler>(std::move(h))});
  if (type == EventType::EnterFrame) runtime_->listenEnterFrame(*this);
}

void DisplayObject::off(EventType type, const Handler& h) {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [&](const Binding& b) { return b.type == type && *b.handler == h; });
  if (it != bindings_.end()) bindings_.erase(it);
}

void DisplayObject::offAll(EventType type) {
  bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(),
                                 [&](const Binding& b) { return b.type == type; }),
                  bindings_.end());
}

bool DisplayObject::hasListener(EventType type) const {
  return std::any_of(bindings_.begin(), bindings_.end(),
                     [&](const Binding& b) { return b.type == type && !b.handler->expired(); });
}

bool DisplayObject::hasListener(EventType type, const Handler& h) const {
  return std::any_of(bindings_.begin(), bindings_.end(),
                     [&](const Binding& b) { return b.type == type && *b.handler == h; });
}

void DisplayObject::dispatch(Event& e) {
  // Drop handlers whose owners have died, then run a snapshot: handlers may
  // bind and unbind during the dispatch.
  bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(),
                                 [](const Binding& b) { return b.handler->expired(); }),
                  bindings_.end());
  // Up to four handlers fit in the array without a vector allocation. A fifth first copies those
  // four into the vector and then joins them, so with n at 5 the loop below reads only the vector.
  constexpr std::size_t kInline = 4;
  std::array<std::shared_ptr<const Handler>, kInline> few;
  std::vector<std::shared_ptr<const Handler>> more;
  std::size_t n = 0;
  for (const auto& b : bindings_) {
    if (b.type != e.type) continue;
    if (n == kInline) more.assign(few.begin(), few.end());
    if (n < kInline)
      few[n] = b.handler;
    else
      more.push_back(b.handler);
    ++n;
  }
  if (n == 0) return;
  // A handler may drop the last owner of this object, so it is held until the loop ends. The lock
  // gives null for an object that no shared_ptr owns, and then nothing is held.
  auto keep = weak_from_this().lock();
  e.currentTarget = this;
  for (std::size_t i = 0; i < n; ++i) {
    const Handler& h = n > kInline ? *more[i] : *few[i];
    // A handler unbound by an earlier one in this dispatch does not run.
    if (!hasListener(e.type, h) || h.expired()) continue;
    if (runtime_->beforeHandler) runtime_->beforeHandler(e, h.ownerObject());
    h(e);
  }
}

void DisplayObject::dispatchBubbling(Event& e) {
  // The path is fixed before any handler runs, so a handler that detaches the target does not cut
  // the bubbling short. The first list keeps shared objects alive; the second also carries those
  // that no shared_ptr owns.
  std::vector<std::shared_ptr<DisplayObject>> chain;
  std::vector<DisplayObject*> rawChain;
  for (DisplayObject* at = this; at; at = at->parent_) {
    auto sp = at->weak_from_this().lock();
    if (sp) chain.push_back(sp);
    rawChain.push_back(at);
  }
  for (DisplayObject* at : rawChain) at->dispatch(e);
}

// The order is scale, rotate, move. With scaleX 2, rotation 90, x 10 and y 0, the point (1, 0)
// becomes (2, 0), then (0, 2), then (10, 2).
Point DisplayObject::toParent(Point p) const {
  double sx = p.x * scaleX, sy = p.y * scaleY;
  if (rotation != 0) {
    double r = rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
    double rx = sx * c - sy * s, ry = sx * s + sy * c;
    sx = rx;
    sy = ry;
  }
  return {sx + x, sy + y};
}

// Undoes toParent step by step in the opposite order, so the move comes off first and the scale
// last.
Point DisplayObject::fromParent(Point p) const {
  double dx = p.x - x, dy = p.y - y;
  if (rotation != 0) {
    double r = -rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
    double rx = dx * c - dy * s, ry = dx * s + dy * c;
    dx = rx;
    dy = ry;
  }
  // A zero scale has no inverse; that coordinate becomes 0 instead of an infinity or NaN.
  return {scaleX != 0 ? dx / scaleX : 0, scaleY != 0 ? dy / scaleY : 0};
}

Point DisplayObject::localToGlobal(Point p) const {
  for (const DisplayObject* at = this; at; at = at->parent_) p = at->toParent(p);
  return p;
}

Point DisplayObject::globalToLocal(Point p) const {
  // The root's transform first, then each one below it down to this one.
  return fromParent(parent_ ? parent_->globalToLocal(p) : p);
}

void DisplayObject::accumulateBounds(const DisplayObject* space, double& x0, double& y0,
                                     double& x1, double& y1, bool& any) const {
  Rect own = localBounds();
  if (!own.empty()) {
    // Once rotated, any corner can be the outermost one, so all four are converted. The result is
    // an upright box around them.
    Point corners[4] = {{own.x, own.y},
                        {own.x + own.w, own.y},
                        {own.x, own.y + own.h},
                        {own.x + own.w, own.y + own.h}};
    for (Point c : corners) {
      Point g = localToGlobal(c);
      if (space) g = space->globalToLocal(g);
      x0 = std::min(x0, g.x);
      y0 = std::min(y0, g.y);
      x1 = std::max(x1, g.x);
      y1 = std::max(y1, g.y);
      any = true;
    }
  }
  // Only descendants are tested for visible, so a hidden object still has bounds when asked
  // directly. The clipRect plays no part here.
  for (const auto& c : children_)
    if (c->visible) c->accumulateBounds(space, x0, y0, x1, y1, any);
}

Rect DisplayObject::boundsIn(const DisplayObject* space) const {
  // The ends start reversed so that the first corner replaces them all. lowest() is needed because
  // min() is the smallest positive double.
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  bool any = false;
  accumulateBounds(space, x0, y0, x1, y1, any);
  if (!any) {
    // With no shape in the subtree the answer is an empty rectangle at the object's origin, so it
    // still tells a position.
    Point g = localToGlobal({0, 0});
    if (space) g = space->globalToLocal(g);
    return {g.x, g.y, 0, 0};
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Image::Image(std::string assetName, double w, double h, std::string instanceName)
    : DisplayObject(std::move(instanceName)), asset(std::move(assetName)), width(w), height(h) {}

Fill::Fill(double w, double h, std::uint32_t argb, double r, std::string instanceName)
    : DisplayObject(std::move(instanceName)), width(w), height(h), color(argb), radius(r) {}

TextField::TextField(std::string instanceName) : DisplayObject(std::move(instanceName)) {
  mouseEnabled = false;
}

}  // namespace rt
