// The runtime: one clock, the display root, tweens, random and the class and
// symbol registries, all advanced together.
//
// A display tick runs, in this order: every playing clip on the display list
// moves one frame on (parents before children, frame scripts as frames are
// reached; clips created during the tick start moving on the next one), then
// the EnterFrame listeners run in the order they were first bound, then the
// running tweens write their values. The host reads the wall clock in one place
// and calls advance() with the difference; tests call advance() directly.
//
// The clips to move are kept in display order as the tree changes (ClipList);
// a tick copies that list and moves each clip that is still alive and on the
// display list when its turn comes, so clips added during the tick wait for
// the next one, and one removed and added again keeps its turn.
//
// For a host that does no work while nothing moves: animating() tells whether
// the next tick changes anything by itself, nextChangeAt() when the next change
// without input can come (animatingWithin: whether the next tick changes
// what shows in a view, where a tween of something out of sight, such as a
// panel's pulsing arrows waiting below the screen, does not count). For a renderer that draws only what changed:
// changes() lists the objects changed since a serial (display_object.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "runtime/clip.h"
#include "runtime/clip_list.h"
#include "runtime/library.h"
#include "runtime/random.h"
#include "runtime/scheduler.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace rt {

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime that new display objects belong to (the latest one created
  // that is still alive).
  static Runtime& current();

  // Makes `r` the current runtime while it is alive: everything this runtime
  // runs (ticks, timers, input) creates its objects in it, even when another
  // runtime was created later.
  class Scope {
   public:
    explicit Scope(Runtime& r);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Runtime* saved_;
  };

  Scheduler& clock() { return clock_; }
  Tweener& tweens() { return tweens_; }
  Random& random() { return random_; }
  Stage& stage() { return *stage_; }
  Library& library() { return library_; }

  using ClassFactory = std::function<std::shared_ptr<Clip>()>;
  void registerClass(std::string name, ClassFactory make);
  bool hasClass(std::string_view name) const;
  // Builds the class `name` (or a plain Clip) and fills it from the symbol of
  // that name. Returns null when neither exists.
  std::shared_ptr<Clip> create(std::string_view name);
  // Builds one symbol item (used for nested content).
  std::shared_ptr<DisplayObject> build(const Item& item);
  // Fills a clip from a symbol definition.
  void fill(Clip& clip, const Symbol& symbol);

  void advance(Time dt);
  void advanceMs(double ms) { advance(fromMs(ms)); }
  void advanceTicks(std::int64_t n);

  // Told before every event handler runs, with the event and the handler's
  // owner when that is a display object (a checker's hook; empty: none).
  std::function<void(const Event&, const DisplayObject* owner)> beforeHandler;

  // EnterFrame registry (kept by DisplayObject::on/off).
  void listenEnterFrame(DisplayObject& obj);

  // Does the next tick change anything by itself: a clip on the display list
  // plays, a tween runs or an EnterFrame listener is bound?
  bool animating() const;
  // The clock time at which something can next change without input: the next
  // tick while animating(), else the due time of the next timer; kMaxTime when
  // nothing is due. A host may sleep until then or until input comes (and then
  // advance the clock by the time that passed, as always).
  Time nextChangeAt() const;
  // animating() for what shows within `view` (root units): a running tween
  // that moves only something out of sight over its whole run does not count
  // (Tweener::runningWithin). That tween still runs, tick by tick, whenever
  // the clock advances: a host that sleeps until clock().nextDue() and then
  // advances the clock finds the same state as one that ticked all along.
  bool animatingWithin(const Rect& view);

  // The latest change serial given out (see display_object.h); only grows.
  std::uint64_t changeSerial() const { return changeSerial_; }
  // Stamps the objects on the display list whose fields code has written
  // since the previous call (each is compared with what that call saw), then
  // appends to `out`, in display order (the display root first), every object
  // on the display list with a stamp later than `since`. Returns the serial to
  // pass as `since` next time. Costs one look at each object on the display
  // list; nothing is kept for it between calls but the fields last seen.
  std::uint64_t changes(std::uint64_t since, std::vector<DisplayObject*>& out);

  // Per-runtime state of the layers above (which this one does not know): one
  // default-made object of each type, living as long as the runtime.
  template <class T>
  T& extension() {
    std::shared_ptr<void>& p = extensions_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

 private:
  friend class DisplayObject;
  friend class Clip;
  void tick();
  void moveClips();
  // A clip on the display list plays, or an EnterFrame listener is bound.
  bool clipsOrListenersMove() const;
  // A clip that dies leaves the running tick's list of clips to move.
  void forgetMoving(const Clip& c);

  Runtime* previous_;
  Scheduler clock_;
  Tweener tweens_{clock_};
  Random random_;
  Library library_;
  std::map<std::string, ClassFactory, std::less<>> classes_;
  std::shared_ptr<Stage> stage_;
  struct FrameListener {
    DisplayObject* obj;
    std::weak_ptr<const void> life;  // the object's life token
  };
  std::vector<FrameListener> enterFrame_;
  std::vector<FrameListener> frameRun_;  // the listeners the running tick calls
  std::map<std::type_index, std::shared_ptr<void>> extensions_;
  ClipList clips_;  // the clips on the display list, in display order
  std::vector<Clip*> moving_;  // the running tick's clips to move; null once dead
  int ticking_ = 0;  // ticks running (a script may advance the clock)
  std::uint64_t changeSerial_ = 0;
};

}  // namespace rt
