// Events and handlers of the display list.
//
// A handler has an identity: the object that owns it plus the member function
// (or an explicit key for a lambda). Binding a handler that is already bound to
// the same item and event changes nothing, and unbinding one that is not bound
// changes nothing. A handler whose owner is a display object that has died is
// dropped instead of called.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace rt {

class DisplayObject;

enum class EventType {
  Press,         // pointer down on the item (bubbles)
  Release,       // pointer up over the item; the display root receives every one (bubbles)
  Click,         // down and up on the same item (bubbles)
  Over,          // the pointer came onto the item or one of its children
  Out,           // the pointer left the item and its children
  EnterFrame,    // once per display tick, on every object that listens
  AddedToStage,  // the item (or an ancestor) was attached to the display root
  Resize,        // the display root's size changed (root only)
  Activate,      // the application came to the foreground (root only)
  Deactivate,    // the application went to the background (root only)
};

struct Event {
  EventType type;
  DisplayObject* target = nullptr;         // the item the event happened on
  DisplayObject* currentTarget = nullptr;  // the item whose handler runs now
  double stageX = 0, stageY = 0;           // pointer position, display-root units
};

class Handler {
 public:
  Handler() = default;

  template <class C>
  Handler(C* owner, void (C::*fn)(Event&)) : owner_(owner) {
    setKey(fn);
    setGuard(owner);
    call_ = [owner, fn](Event& e) { (owner->*fn)(e); };
  }
  template <class C>
  Handler(C* owner, void (C::*fn)()) : owner_(owner) {
    setKey(fn);
    setGuard(owner);
    call_ = [owner, fn](Event&) { (owner->*fn)(); };
  }
  // A lambda handler: its identity is (owner, key).
  Handler(const void* owner, std::string key, std::function<void(Event&)> fn)
      : owner_(owner), name_(std::move(key)), call_(std::move(fn)) {}

  bool operator==(const Handler& o) const {
    return owner_ == o.owner_ && keySize_ == o.keySize_ &&
           std::memcmp(key_.data(), o.key_.data(), keySize_) == 0 && name_ == o.name_;
  }
  bool expired() const { return guarded_ && guard_.expired(); }
  // The owner when it is a display object (null for any other owner).
  const DisplayObject* ownerObject() const { return ownerObject_; }
  void operator()(Event& e) const {
    if (!expired() && call_) call_(e);
  }

 private:
  template <class F>
  void setKey(F fn) {
    static_assert(sizeof(F) <= sizeof(key_), "member pointer too large");
    keySize_ = sizeof(F);
    std::memcpy(key_.data(), &fn, sizeof(F));
  }
  template <class C>
  void setGuard(C* owner) {
    if constexpr (requires { owner->lifeToken(); }) {
      guard_ = owner->lifeToken();
      guarded_ = true;
    }
    if constexpr (std::is_base_of_v<DisplayObject, C>) ownerObject_ = owner;
  }

  const void* owner_ = nullptr;
  const DisplayObject* ownerObject_ = nullptr;  // owner_, when it is a display object
  std::array<unsigned char, 2 * sizeof(void*)> key_{};
  std::size_t keySize_ = 0;
  std::string name_;
  std::function<void(Event&)> call_;
  std::weak_ptr<const void> guard_;
  bool guarded_ = false;
};

}  // namespace rt
