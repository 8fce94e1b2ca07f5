// Tweens of x, y, scaleX and scaleY.
//
// Values are written at every display tick while a tween runs; its end comes at
// the exact due time (a scheduler timer), where the end values are written, the
// tween leaves the list and then its completion callback runs, so the callback
// may start a new tween on the same object. An endless yoyo tween plays the
// forward half, waits the repeat delay, plays the forward half backwards, waits
// again, and so on; it never completes. A new tween on an object replaces any
// running tween of that object that moves one of the same properties.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/display_object.h"
#include "runtime/scheduler.h"

namespace rt {

enum class Ease { QuadOut, BounceOut, BounceIn, Linear };
double ease(Ease e, double t);  // t in [0, 1] -> eased progress

struct TweenVars {
  std::optional<double> x, y, scaleX, scaleY;  // end values
  Ease ease = Ease::QuadOut;
  std::function<void()> onComplete;
  bool yoyoForever = false;  // endless repeat, yoyo
  double repeatDelay = 0;    // seconds, after each half of a yoyo
};

using TweenId = std::uint32_t;  // 0 is "no tween"

class Tweener {
 public:
  explicit Tweener(Scheduler& clock) : clock_(clock) {}
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;

  TweenId to(DisplayObject& target, double seconds, TweenVars vars);
  void kill(TweenId id);
  void killTweensOf(const DisplayObject& target);
  bool isTweening(const DisplayObject& target) const;
  std::size_t count() const { return tweens_.size(); }
  // Is a tween of a living object running (its values change at the next tick)?
  bool running() const;
  // Is a running tween's target shown within `view` (root units) at some
  // moment of its run: on the display list, visible with all its ancestors,
  // and its bounds at one end of its values or the other meeting the view?
  // (Every easing stays between the ends, and a box moved and scaled along
  // one progress stays within the hull of its two end boxes.) A tween that
  // only moves something out of sight changes nothing that shows.
  bool runningWithin(const Rect& view);

  // Writes the values of every running tween for the current clock time.
  void update();

  // A running tween as tools see it (digests, checks).
  struct View {
    const DisplayObject* target;  // null once the target has died (it writes nothing more)
    Time start, duration;         // clock units
    bool yoyo;                    // endless yoyo (it never completes)
    std::array<std::optional<double>, 4>
        to;  // end values of x, y, scaleX, scaleY (unset: not moved)
  };
  // Every running tween, in the order they were started.
  void forEachTween(const std::function<void(const View&)>& f) const;

 private:
  struct Prop {
    double DisplayObject::*field;
    double from, to;
  };
  struct Tween {
    TweenId id;
    std::weak_ptr<DisplayObject> target;
    const DisplayObject* raw;  // identity only, never dereferenced
    std::vector<Prop> props;
    Time start, duration, repeatDelay;
    Ease easing;
    bool yoyo;
    TimerId endTimer;
    std::function<void()> onComplete;
  };
  void apply(const Tween& t, double progress);
  double progressAt(const Tween& t, Time now) const;
  void finish(TweenId id);
  void erase(std::size_t index);

  Scheduler& clock_;
  std::vector<Tween> tweens_;
  TweenId nextId_ = 1;
};

}  // namespace rt
