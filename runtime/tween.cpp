/*
 * Moves properties of display objects from the values they had at the start to given end values.
 * to() records a tween and, unless it is an endless yoyo, sets an end timer on the scheduler;
 * update() writes the values in between, and finish(), called by that timer, removes the tween and
 * writes the end values. Targets are held weakly, so a tween never keeps its object alive, and
 * update() drops those whose object has died.
 */
#include "runtime/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {
// Four arcs of one parabola, shifted so that they meet: at t = 1/2.75 the first and second both
// give 1. For t = 0.5 the second arc gives 0.015625 + 0.75 = 0.765625.
double bounceOut(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}
}  // namespace

double ease(Ease e, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::QuadOut:
      return t * (2 - t);
    case Ease::BounceOut:
      return bounceOut(t);
    case Ease::BounceIn:
      // BounceOut turned end for end: t = 0.5 gives 1 - 0.765625 = 0.234375.
      return 1 - bounceOut(1 - t);
    case Ease::Linear:
      return t;
  }
  return t;
}

TweenId Tweener::to(DisplayObject& target, double seconds, TweenVars vars) {
  // The new tween takes over any property that a running tween of the object moves.
  auto moves = [&](const Tween& t, double DisplayObject::*f) {
    return std::any_of(t.props.begin(), t.props.end(), [f](const Prop& p) { return p.field == f; });
  };
  std::vector<double DisplayObject::*> fields;
  std::vector<double> ends;
  if (vars.x) fields.push_back(&DisplayObject::x), ends.push_back(*vars.x);
  if (vars.y) fields.push_back(&DisplayObject::y), ends.push_back(*vars.y);
  if (vars.scaleX) fields.push_back(&DisplayObject::scaleX), ends.push_back(*vars.scaleX);
  if (vars.scaleY) fields.push_back(&DisplayObject::scaleY), ends.push_back(*vars.scaleY);
  // Walks backwards so that erase() shifts only entries already looked at. One shared property
  // removes the whole older tween: its other properties stay where they are and its onComplete is
  // not called.
  for (std::size_t i = tweens_.size(); i-- > 0;) {
    if (tweens_[i].raw != &target) continue;
    bool overlaps = std::any_of(fields.begin(), fields.end(),
                                [&](auto f) { return moves(tweens_[i], f); });
    if (overlaps) erase(i);
  }

  Tween t;
  t.id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  t.target = target.weak_from_this();
  t.raw = &target;
  for (std::size_t i = 0; i < fields.size(); ++i)
    t.props.push_back({fields[i], target.*fields[i], ends[i]});
  t.start = clock_.now();
  t.duration = std::max<Time>(0, fromSeconds(seconds));
  t.repeatDelay = std::max<Time>(0, fromSeconds(vars.repeatDelay));
  t.easing = vars.ease;
  t.yoyo = vars.yoyoForever;
  t.onComplete = std::move(vars.onComplete);
  t.endTimer = 0;
  TweenId id = t.id;
  // The timer holds the id, not an index, because positions in tweens_ shift. Even with a duration
  // of 0 the end comes through the scheduler, so onComplete does not run inside to().
  if (!t.yoyo) t.endTimer = clock_.delayUnits(t.duration, [this, id] { finish(id); });
  tweens_.push_back(std::move(t));
  return id;
}

void Tweener::erase(std::size_t index) {
  // An endless yoyo has endTimer 0, which matches no timer, so the cancel does nothing.
  clock_.cancel(tweens_[index].endTimer);
  tweens_.erase(tweens_.begin() + static_cast<long>(index));
}

void Tweener::kill(TweenId id) {
  for (std::size_t i = 0; i < tweens_.size(); ++i)
    if (tweens_[i].id == id) return erase(i);
}

void Tweener::killTweensOf(const DisplayObject& target) {
  for (std::size_t i = tweens_.size(); i-- > 0;)
    if (tweens_[i].raw == &target) erase(i);
}

bool Tweener::isTweening(const DisplayObject& target) const {
  // The address alone is not enough: a new object may occupy the memory of a dead target.
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return t.raw == &target && !t.target.expired(); });
}

bool Tweener::running() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.target.expired(); });
}

bool Tweener::runningWithin(const Rect& view) {
  for (const Tween& t : tweens_) {
    const std::shared_ptr<DisplayObject> obj = t.target.lock();
    if (!obj || !obj->shown()) continue;
    // The hull of the bounds at both ends of the run; the values put back after.
    std::vector<double> now;
    for (const Prop& p : t.props) now.push_back((*obj).*(p.field));
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
    for (bool atEnd : {false, true}) {
      // Written without a stamp, as these values are only for measuring and are put back below.
      for (const Prop& p : t.props) (*obj).*(p.field) = atEnd ? p.to : p.from;
      const Rect b = obj->boundsIn(nullptr);
      x0 = std::min(x0, b.x);
      y0 = std::min(y0, b.y);
      x1 = std::max(x1, b.x + b.w);
      y1 = std::max(y1, b.y + b.h);
    }
    for (std::size_t i = 0; i < t.props.size(); ++i) (*obj).*(t.props[i].field) = now[i];
    // Strict comparisons: a hull that only touches the view's edge does not count.
    if (x0 < view.x + view.w && y0 < view.y + view.h && x1 > view.x && y1 > view.y) return true;
  }
  return false;
}

// With duration 600 and repeatDelay 300, half is 900 and cycle 1800. An elapsed time of 700 holds
// at 1; 1000 leaves p = 100 in the backward half and eases 1 - 100/600.
double Tweener::progressAt(const Tween& t, Time now) const {
  Time el = now - t.start;
  if (!t.yoyo) return t.duration == 0 ? 1.0 : ease(t.easing, double(el) / double(t.duration));
  // Endless yoyo: forward, hold, backward (the forward half in reverse), hold.
  Time half = t.duration + t.repeatDelay;
  Time cycle = 2 * half;
  // Both times are 0, and the remainder below would divide by zero.
  if (cycle == 0) return 1.0;
  Time p = el % cycle;
  if (p < t.duration) return ease(t.easing, double(p) / double(t.duration));
  if (p < half) return 1.0;
  p -= half;
  if (p < t.duration) return ease(t.easing, 1.0 - double(p) / double(t.duration));
  return 0.0;
}

void Tweener::apply(const Tween& t, double progress) {
  auto obj = t.target.lock();
  if (!obj) return;
  bool moved = false;
  for (const Prop& p : t.props) {
    const double v = p.from + (p.to - p.from) * progress;
    // Equal values are skipped so that a yoyo resting in its hold does not stamp the object as
    // changed.
    if ((*obj).*(p.field) != v) {
      (*obj).*(p.field) = v;
      moved = true;
    }
  }
  if (moved) obj->stamp(&ChangeStamps::place);
}

void Tweener::update() {
  Time now = clock_.now();
  for (std::size_t i = tweens_.size(); i-- > 0;) {
    if (tweens_[i].target.expired()) {
      erase(i);
      continue;
    }
  }
  for (const Tween& t : tweens_) apply(t, progressAt(t, now));
}

void Tweener::forEachTween(const std::function<void(const View&)>& f) const {
  // The order here fixes the slots of View::to: scaleX is at index 2.
  static constexpr double DisplayObject::*kProps[] = {
      &DisplayObject::x, &DisplayObject::y, &DisplayObject::scaleX, &DisplayObject::scaleY};
  for (const Tween& t : tweens_) {
    View v{t.target.expired() ? nullptr : t.raw, t.start, t.duration, t.yoyo, {}};
    for (const Prop& p : t.props)
      for (std::size_t i = 0; i < 4; ++i)
        if (p.field == kProps[i]) v.to[i] = p.to;
    f(v);
  }
}

void Tweener::finish(TweenId id) {
  auto it =
      std::find_if(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; });
  if (it == tweens_.end()) return;
  // Taken out of the list before the callback, which may start or kill tweens and so move the
  // elements of tweens_. The timer has already fired, so there is nothing to cancel.
  Tween t = std::move(*it);
  tweens_.erase(it);
  // Each easing gives 1 at t = 1, so passing 1.0 directly joins up with the values update() wrote.
  apply(t, 1.0);
  if (t.onComplete && !t.target.expired()) t.onComplete();
}

}  // namespace rt
