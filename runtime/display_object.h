// The display list: a tree of objects with instance names, drawn in child order.
//
// Children are owned by their parent (shared_ptr); anything that must survive
// an object's removal holds a weak_ptr to it. Geometry is a 2D affine transform
// per object (x, y, scale, rotation). Leaves (Image, Fill, TextField) give shape;
// containers (Clip, Stage) are what pointer events target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/event.h"

namespace rt {

class Runtime;
class Stage;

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
  bool onStage() const { return stage() != nullptr; }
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
  std::weak_ptr<const void> lifeToken() const { return life_; }

 protected:
  // Called after the object became a child of `parent_`.
  virtual void onAdded() {}
  // Called when the object becomes part of the tree under the display root.
  virtual void onAddedToStage() {}

 private:
  friend class Stage;
  void attachTo(DisplayObject* parent);
  void notifyAddedToStage();
  void accumulateBounds(const DisplayObject* space, double& x0, double& y0, double& x1,
                        double& y1, bool& any) const;

  Runtime* runtime_;
  std::shared_ptr<const void> life_ = std::make_shared<char>(0);
  DisplayObject* parent_ = nullptr;
  std::vector<std::shared_ptr<DisplayObject>> children_;
  struct Binding {
    EventType type;
    Handler handler;
  };
  std::vector<Binding> bindings_;
};

// A bitmap-like leaf: artwork named by `asset`, drawn into (0, 0, width, height).
class Image : public DisplayObject {
 public:
  Image(std::string asset, double width, double height, std::string instanceName = {});
  std::string asset;
  double width, height;
  Rect localBounds() const override { return {0, 0, width, height}; }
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
};

}  // namespace rt
