// The display list: a tree of objects with instance names, drawn in child order.
//
// Children are owned by their parent (shared_ptr); anything that must survive
// an object's removal holds a weak_ptr to it. Geometry is a 2D affine transform
// per object (x, y, scale, rotation). Leaves (Image, Fill, TextField) give shape;
// containers (Clip, Stage) are what pointer events target.
//
// Change stamps, for a renderer that redraws only what changed: every change of
// what an object shows is stamped with a serial of its runtime's, which only
// grows (Runtime::changeSerial()). What the runtime does itself is stamped as it
// happens: frames shown, children added, removed or re-ordered, tween writes.
// Fields that code writes directly (x, visible, an image's asset, a text) are
// found when someone asks: Runtime::changes() compares every object on the
// display list with what its previous call saw. Nothing is compared, listed or
// computed while nobody asks; a stamp is one store.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/event.h"

namespace rt {

class Runtime;
class Stage;
class Clip;
class ClipList;

struct Point {
  double x = 0, y = 0;
};
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// The hover highlight filter: an outer glow around the object's shape.
struct GlowFilter {
  std::uint32_t color = 0xFFFFCC33;  // ARGB
  double blurX = 5, blurY = 5;
  double strength = 4;
  int quality = 4;
  bool operator==(const GlowFilter&) const = default;
};

// When each kind of change of one object was last seen: serials of
// Runtime::changeSerial(), 0 for never. A stamp later than the serial a
// renderer drew at means that kind of change is not on screen yet.
struct ChangeStamps {
  // Where and how the object and everything below it is drawn: x, y, scale,
  // rotation, alpha, visible, filters, children clipping, the button look
  // (buttonMode, hovered, held); also its joining a parent, and for the
  // display root a new screen size.
  std::uint64_t place = 0;
  // Its own art, below its children: an image's asset or size, a fill's size,
  // colour or corners, a text field's text, font, size, colour, box or outline.
  std::uint64_t look = 0;
  // Its children: one added, removed or moved in the order.
  std::uint64_t children = 0;
  // The frame a clip shows (its content changes are `children` stamps).
  std::uint64_t frame = 0;
  std::uint64_t latest() const {
    const std::uint64_t a = place > look ? place : look, b = children > frame ? children : frame;
    return a > b ? a : b;
  }
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  explicit DisplayObject(std::string instanceName = {});
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  std::string name;  // instance name; may be empty
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees, clockwise
  double alpha = 1;
  bool visible = true;
  bool buttonMode = false;    // shows the hand cursor; "marked as a button"
  bool mouseEnabled = true;   // the object itself can be an event target / give shape
  bool mouseChildren = true;  // its children can be targets
  // A small button that a finger must still hit: while the pointer is a
  // finger, presses reach it over a square of at least the display root's
  // touchTargetSize about the middle of its drawn box, not only on its art
  // (Stage::touchBounds). Set by its symbol (Symbol::touchTarget).
  bool touchTarget = false;
  std::vector<GlowFilter> filters;
  // When set, children are drawn and hit only inside this local rectangle
  // (a scrolling window). Axis-aligned: the clipping object is not rotated.
  bool clipChildren = false;
  Rect clipRect;

  // Tree.
  DisplayObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  DisplayObject& addChild(std::shared_ptr<DisplayObject> child);
  DisplayObject& addChildAt(std::shared_ptr<DisplayObject> child, std::size_t index);
  // Removes and returns the child (empty if it is not a child).
  std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
  void removeFromParent();
  std::size_t childIndex(const DisplayObject* child) const;  // npos if absent
  // Direct child by instance name (the last one added wins, as on a timeline).
  DisplayObject* child(std::string_view instanceName) const;
  // Dotted path of instance names below this object ("clip_mc.link3").
  DisplayObject* find(std::string_view path) const;
  template <class T>
  T* childAs(std::string_view path) const {
    return dynamic_cast<T*>(find(path));
  }
  std::shared_ptr<DisplayObject> self() { return shared_from_this(); }

  // The display root this object is attached to, or null.
  Stage* stage() const;
  bool onStage() const { return onStage_; }
  // Visible along the whole chain up to the display root.
  bool shown() const;

  // Events.
  void on(EventType type, Handler h);   // binding again changes nothing
  void off(EventType type, const Handler& h);  // unbinding an unbound handler changes nothing
  void offAll(EventType type);
  bool hasListener(EventType type) const;
  bool hasListener(EventType type, const Handler& h) const;
  // Runs this object's handlers for e (e.currentTarget is set to this).
  void dispatch(Event& e);
  // Runs handlers on the target and then on each ancestor.
  void dispatchBubbling(Event& e);

  // Geometry: the transform into the parent's space and back.
  Point toParent(Point p) const;
  Point fromParent(Point p) const;
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;
  // Own shape in local space (leaves); containers have none.
  virtual Rect localBounds() const { return {}; }
  // Bounds of the object and its visible descendants in `space` (null: global).
  Rect boundsIn(const DisplayObject* space) const;
  // True when the own shape (not children) covers a local point.
  virtual bool hitShape(Point local) const { return localBounds().contains(local); }
  // Is this object a possible event target (a container), or only shape?
  virtual bool interactive() const { return false; }

  Runtime& runtime() const { return *runtime_; }

  // Expires when this object dies. Unlike weak_from_this() it exists from the
  // start of the constructor, so handlers bound there are guarded too.
  std::weak_ptr<const void> lifeToken() const {
    if (!life_) life_ = std::make_shared<char>(0);  // made when first asked for
    return life_;
  }

  // The latest change of each kind (see the top of this file). Stamps of
  // direct field writes are brought up to date by Runtime::changes().
  const ChangeStamps& changes() const { return stamps_; }

  // The drawing layer's own mark on the object: the number of the slot where
  // it keeps what it found to draw it (0: none yet). The runtime only carries it.
  mutable std::uint32_t drawSlot = 0;

 protected:
  // Called after the object became a child of `parent_`.
  virtual void onAdded() {}
  // Called when the object becomes part of the tree under the display root.
  virtual void onAddedToStage() {}
  // Leaves: compares the fields of their own art with what the previous call
  // saw and remembers them; true when they differ.
  virtual bool lookChanged() { return false; }

  // Stamps one kind of change with the runtime's next serial.
  void stamp(std::uint64_t ChangeStamps::*kind);

 private:
  friend class Clip;
  friend class ClipList;
  friend class Runtime;
  friend class Tweener;
  void attachTo(DisplayObject* parent);
  void notifyAddedToStage();
  // Keeps the on-stage marks and the runtime's clip list as `child` joins or
  // leaves this object.
  void adopt(DisplayObject& child);
  void release(DisplayObject& child);
  void markOnStage(bool on);
  void accumulateBounds(const DisplayObject* space, double& x0, double& y0, double& x1,
                        double& y1, bool& any) const;
  // Runtime::changes(): stamps what code wrote since the previous sweep and
  // lists, in display order, the objects stamped after `since`.
  void sweepChanges(std::uint64_t since, std::vector<DisplayObject*>& out);

  Runtime* runtime_;
  mutable std::shared_ptr<const void> life_;
  DisplayObject* parent_ = nullptr;
  std::vector<std::shared_ptr<DisplayObject>> children_;
  struct Binding {
    EventType type;
    std::shared_ptr<const Handler> handler;  // shared with the dispatches running it
  };
  std::vector<Binding> bindings_;

  bool isClip_ = false;    // a Clip (set by its constructor)
  bool onStage_ = false;   // the runtime's display root or in its tree
  std::uint32_t clips_ = 0;  // Clips in this subtree, itself included
  // The clip whose timeline item this object is the instance of, and the item.
  Clip* contentOf_ = nullptr;
  std::size_t contentSlot_ = 0;

  ChangeStamps stamps_;
  bool swept_ = false;  // seen by a sweep: a first sight only records the fields
  // The placement fields as the previous sweep saw them.
  struct Placement {
    std::array<double, 6> transform{0, 0, 1, 1, 0, 1};  // x, y, scale x, y, rotation, alpha
    std::array<double, 4> clip{};  // clipRect, while clipChildren
    unsigned flags = 0;  // visible, buttonMode, clipChildren, then the button look
    std::vector<GlowFilter> filters;
  } seen_;
};

// A bitmap-like leaf: artwork named by `asset`, drawn into (0, 0, width, height).
class Image : public DisplayObject {
 public:
  Image(std::string asset, double width, double height, std::string instanceName = {});
  std::string asset;
  double width, height;
  Rect localBounds() const override { return {0, 0, width, height}; }

 protected:
  bool lookChanged() override;

 private:
  std::tuple<std::string, double, double> seenLook_;
};

// A filled, optionally rounded rectangle (panels, overlays, invisible hit areas).
class Fill : public DisplayObject {
 public:
  Fill(double width, double height, std::uint32_t argb, double radius = 0,
       std::string instanceName = {});
  double width, height;
  std::uint32_t color;  // ARGB; alpha 0 is an invisible hit area
  double radius;
  Rect localBounds() const override { return {0, 0, width, height}; }

 protected:
  bool lookChanged() override;

 private:
  std::tuple<double, double, std::uint32_t, double> seenLook_;
};

enum class Align { Left, Center, Right };

// A text field with an embedded font. It takes no pointer input by default.
class TextField : public DisplayObject {
 public:
  explicit TextField(std::string instanceName = {});
  std::string text;
  std::string font = "Quicksand-Bold";
  double size = 24;               // design units
  std::uint32_t color = 0xFF000000;  // ARGB
  Align align = Align::Left;
  double width = 200, height = 40;  // box in design units
  std::uint32_t outline = 0;       // ARGB outline colour, 0 for none
  std::string mouseText;           // the words while the pointer is a mouse (empty: text)
  // The words shown: `mouseText` while the pointer is a mouse, if it has any.
  const std::string& words(bool mouse) const {
    return mouse && !mouseText.empty() ? mouseText : text;
  }
  Rect localBounds() const override { return {0, 0, width, height}; }

 protected:
  bool lookChanged() override;

 private:
  std::tuple<std::string, std::string, double, std::uint32_t, Align, double, double,
             std::uint32_t>
      seenLook_;
};

}  // namespace rt
