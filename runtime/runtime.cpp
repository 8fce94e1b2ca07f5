/*
 * Creates clips from the registered classes and symbols, and moves everything on when the clock
 * ticks. Control enters through advance() or advanceTicks(), which make this runtime the current
 * one and let the clock call tick(). Creation goes in a circle: create() fills a clip, fill()
 * gives it a maker for each item, and a maker calls build(), which calls create() again for a
 * nested symbol. Scripts run inside a tick may destroy objects, bind listeners or advance the
 * clock again, so the tick works on lists of its own and checks each entry at its turn.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <cassert>

namespace rt {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() : previous_(g_current) {
  g_current = this;
  stage_ = std::make_shared<Stage>();
  stage_->onStage_ = true;
  clock_.setTickHandler([this] { tick(); });
}

Runtime::~Runtime() {
  // Objects may still reach the runtime while the tree is torn down.
  Runtime* saved = g_current;
  g_current = this;
  clips_.clear();
  stage_.reset();
  // The runtime that was current before this one was made takes over only if this one was current;
  // otherwise the current one stays.
  g_current = saved == this ? previous_ : saved;
}

Runtime::Scope::Scope(Runtime& r) : saved_(g_current) { g_current = &r; }
Runtime::Scope::~Scope() { g_current = saved_; }

void Runtime::advance(Time dt) {
  Scope scope(*this);
  clock_.advance(dt);
}

void Runtime::advanceTicks(std::int64_t n) {
  Scope scope(*this);
  clock_.advanceTicks(n);
}

Runtime& Runtime::current() {
  assert(g_current && "no rt::Runtime alive");
  return *g_current;
}

void Runtime::registerClass(std::string name, ClassFactory make) {
  classes_[std::move(name)] = std::move(make);
}

bool Runtime::hasClass(std::string_view name) const {
  return classes_.find(name) != classes_.end() || library_.has(name);
}

// A class of the requested name wins, then the class named by the symbol's base, then a plain
// Clip. A factory must not return null, as its result is used at once, and className is set only
// after the factory has run, so a constructor cannot read it.
std::shared_ptr<Clip> Runtime::create(std::string_view name) {
  std::shared_ptr<Clip> clip;
  auto it = classes_.find(name);
  const Symbol* sym = library_.symbol(name);
  if (it == classes_.end() && sym && !sym->base.empty()) it = classes_.find(sym->base);
  if (it != classes_.end()) {
    clip = it->second();
  } else if (sym) {
    clip = std::make_shared<Clip>();
  } else {
    return nullptr;
  }
  clip->className = std::string(name);
  if (sym) fill(*clip, *sym);
  return clip;
}

// Adds to what the class's constructor set up: a class with 10 frames and a symbol with 4 keeps
// 10, and a symbol's default for playing, loopFrom or touchTarget leaves the clip's own setting
// alone.
void Runtime::fill(Clip& clip, const Symbol& symbol) {
  clip.setTotalFrames(std::max(clip.totalFrames(), symbol.frames));
  for (const auto& [label, f] : symbol.labels) clip.addLabel(label, f);
  if (!symbol.playing) clip.stop();
  if (symbol.loopFrom != 1) clip.setLoopFrame(symbol.loopFrom);
  if (symbol.touchTarget) clip.touchTarget = true;
  for (const Item& item : symbol.items) {
    // The item is captured by copy, so the maker does not depend on the symbol staying as it is;
    // the runtime is captured by pointer and must outlive the maker.
    clip.addContent(item.from, item.to, [this, item] { return build(item); });
  }
}

std::shared_ptr<DisplayObject> Runtime::build(const Item& item) {
  std::shared_ptr<DisplayObject> obj;
  switch (item.kind) {
    case Item::Kind::Image:
      obj = std::make_shared<Image>(item.image.asset, item.image.width, item.image.height);
      break;
    case Item::Kind::Fill:
      obj = std::make_shared<Fill>(item.fill.width, item.fill.height, item.fill.color,
                                   item.fill.radius);
      break;
    case Item::Kind::Text: {
      auto t = std::make_shared<TextField>();
      t->font = item.text.font;
      t->size = item.text.size;
      t->color = item.text.color;
      t->align = item.text.align;
      t->width = item.text.width;
      t->height = item.text.height;
      t->text = item.text.text;
      t->outline = item.text.outline;
      t->mouseText = item.text.mouseText;
      obj = t;
      break;
    }
    case Item::Kind::Symbol:
      obj = create(item.ref.symbol);
      // An unknown symbol name gives an empty clip, so the placement still exists under its
      // instance name.
      if (!obj) obj = std::make_shared<Clip>();
      break;
  }
  obj->name = item.instance;
  obj->x = item.at.x;
  obj->y = item.at.y;
  obj->scaleX = item.at.scaleX;
  obj->scaleY = item.at.scaleY;
  obj->rotation = item.at.rotation;
  obj->alpha = item.at.alpha;
  obj->visible = item.visible;
  // Only ever switched off here, so an object whose constructor disabled the mouse stays disabled.
  if (!item.mouseEnabled) obj->mouseEnabled = false;
  return obj;
}

// An object has at most one live entry. The life check matters because a new object may get the
// address of a dead one whose entry is still in the list.
void Runtime::listenEnterFrame(DisplayObject& obj) {
  for (const auto& l : enterFrame_)
    if (l.obj == &obj && !l.life.expired()) return;
  // The life token, not weak_from_this(): a constructor may bind the handler.
  enterFrame_.push_back({&obj, obj.lifeToken()});
}

// A clip that is not waiting for its turn has the slot -1, which as an unsigned number lies beyond
// the end of any list.
void Runtime::forgetMoving(const Clip& c) {
  if (c.tickSlot_ < moving_.size() && moving_[c.tickSlot_] == &c) moving_[c.tickSlot_] = nullptr;
}

void Runtime::moveClips() {
  // The list is taken before any moves, so that clips created during the tick
  // wait for the next. Each clip knows its slot, so that one that dies during
  // the tick is crossed out; one that left the display list is passed over.
  if (ticking_ > 1) {
    // A script advanced the clock during a tick: the outer tick keeps its list.
    std::vector<std::weak_ptr<Clip>> clips;
    for (Clip* c = clips_.first(); c; c = ClipList::next(*c))
      clips.push_back(std::static_pointer_cast<Clip>(c->shared_from_this()));
    for (const auto& w : clips)
      if (auto c = w.lock(); c && c->onStage()) c->advanceFrame();
    return;
  }
  moving_.clear();
  for (Clip* c = clips_.first(); c; c = ClipList::next(*c)) {
    c->tickSlot_ = moving_.size();
    moving_.push_back(c);
  }
  // Resets the slots of clips not reached if a frame script throws; after a full run every entry
  // is already null.
  struct Done {
    std::vector<Clip*>& moving;
    ~Done() {
      for (Clip* c : moving)
        if (c) c->tickSlot_ = static_cast<std::size_t>(-1);
      moving.clear();
    }
  } done{moving_};
  // An index loop is enough: a nested tick returns before it touches moving_, so the list keeps
  // its size, and entries only turn null.
  for (std::size_t i = 0; i < moving_.size(); ++i) {
    Clip* c = moving_[i];
    if (!c) continue;
    // The slot is given up before the clip moves, so a clip that dies in its own frame script no
    // longer refers to the list.
    c->tickSlot_ = static_cast<std::size_t>(-1);
    moving_[i] = nullptr;
    if (c->onStage_ && c->moves()) c->advanceFrame();
  }
}

void Runtime::tick() {
  struct Depth {
    int& n;
    explicit Depth(int& d) : n(++d) {}
    ~Depth() { --n; }
  } depth(ticking_);
  // 1. Playing clips on the display list move one frame on.
  moveClips();
  // 2. EnterFrame listeners, in the order they were first bound.
  enterFrame_.erase(std::remove_if(enterFrame_.begin(), enterFrame_.end(),
                                   [](const FrameListener& l) {
                                     // The life token is tested first, since obj may dangle.
                                     // Entries are dropped only here, so an object that unbinds
                                     // and binds again between two ticks keeps its place in the
                                     // order.
                                     return l.life.expired() ||
                                            !l.obj->hasListener(EventType::EnterFrame);
                                   }),
                    enterFrame_.end());
  std::vector<FrameListener> nested;
  // Handlers run from a copy, as one that binds a listener may make enterFrame_ reallocate; the
  // new listener waits for the next tick. A nested tick uses its own list, so the outer loop's
  // frameRun_ is left intact.
  auto& listeners = ticking_ > 1 ? nested : frameRun_;
  listeners = enterFrame_;
  for (const auto& l : listeners) {
    if (l.life.expired()) continue;  // died during this tick
    auto keep = l.obj->weak_from_this().lock();  // held while its handlers run
    Event e{EventType::EnterFrame, l.obj};
    l.obj->dispatch(e);
  }
  listeners.clear();
  // 3. Tweens write their values for this moment.
  tweens_.update();
}

// Filters dead and unbound listeners itself, because the list is purged only during a tick.
bool Runtime::clipsOrListenersMove() const {
  for (Clip* c = clips_.first(); c; c = ClipList::next(*c))
    if (c->moves()) return true;
  return std::any_of(enterFrame_.begin(), enterFrame_.end(), [](const FrameListener& l) {
    return !l.life.expired() && l.obj->hasListener(EventType::EnterFrame);
  });
}

bool Runtime::animating() const { return tweens_.running() || clipsOrListenersMove(); }

Time Runtime::nextChangeAt() const {
  if (animating()) return clock_.nextTickAt();
  return clock_.nextDue();
}

// The view narrows down tweens only: a playing clip or a bound listener counts wherever it is.
bool Runtime::animatingWithin(const Rect& view) {
  return clipsOrListenersMove() || tweens_.runningWithin(view);
}

// The serial is read after the sweep so that it covers the stamps given during it; an earlier
// value would make the next call list the same objects again.
std::uint64_t Runtime::changes(std::uint64_t since, std::vector<DisplayObject*>& out) {
  stage_->sweepChanges(since, out);
  return changeSerial_;
}

}  // namespace rt
