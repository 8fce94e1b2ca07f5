// The runtime: one clock, the display root, tweens, random and the class and
// symbol registries, all advanced together.
//
// A display tick runs, in this order: every playing clip on the display list
// moves one frame on (parents before children, frame scripts as frames are
// reached; clips created during the tick start moving on the next one), then
// the EnterFrame listeners run in the order they were first bound, then the
// running tweens write their values. The host reads the wall clock in one place
// and calls advance() with the difference; tests call advance() directly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "runtime/clip.h"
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

  // Per-runtime state of the layers above (which this one does not know): one
  // default-made object of each type, living as long as the runtime.
  template <class T>
  T& extension() {
    std::shared_ptr<void>& p = extensions_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

 private:
  void tick();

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
  std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

}  // namespace rt
