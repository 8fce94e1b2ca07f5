// The display root: full-screen size, pointer input and hit-testing.
//
// Pointer coordinates are in root units (screen pixels). A press goes to the
// top-most visible container under the pointer and bubbles to the root; a
// visible item in front swallows a press even when it has no handler. The root
// receives every pointer up. Over and out follow the chain of containers under
// the pointer: each container that gains the pointer gets Over, each that loses
// it gets Out.
//
// Touch targets (DisplayObject::touchTarget: small buttons) take a finger's
// presses over a square of at least touchTargetSize about the middle of their
// art, their art staying where it is. The square counts as the target's shape
// in its place in the drawing order, so an item in front of the target still
// takes the presses on it; a press on a target's own art always reaches that
// target; where the squares of neighbours overlap, the press goes to the
// target whose middle is nearest (their shared edge lies halfway between
// them). With a mouse every item is hit on its art alone.
//
// The resting pointer: what lies under the pointer (pointerTarget) is asked
// for by the hover, the cursor and the front end, a fresh hit test each
// time. The walk goes down the tree once, each object's point its parent's
// through its own transform (about 1.5 us for a level's 200 objects), so
// that asking again costs less than any check of whether the answer could
// have changed (a sweep of the tree for fields written directly). While
// nothing moves the loop rests and nothing asks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/display_object.h"

namespace rt {

class Stage : public DisplayObject {
 public:
  Stage();
  bool interactive() const override { return true; }

  // Size of the full screen in pixels, as the platform reports it.
  int fullScreenWidth = 1280, fullScreenHeight = 810;

  // Sets the full-screen size and dispatches Resize.
  void resize(int width, int height);
  void activate();
  void deactivate();

  void pointerDown(double x, double y);
  void pointerUp(double x, double y);
  void pointerMove(double x, double y);
  Point pointer() const { return pointer_; }
  bool pointerIsDown() const { return down_; }
  // For the looks of buttons: is `o` under the pointer, and is it held down
  // (pressed and the pointer still over it)?
  bool isHovered(const DisplayObject* o) const;
  bool isHeld(const DisplayObject* o) const;
  // How a button (buttonMode) is drawn now: held, hovered (while the pointer
  // is a mouse and nothing is pressed) or plain.
  enum class ButtonLook { Plain, Hovered, Held };
  ButtonLook buttonLook(const DisplayObject& o) const;
  // False while the pointer is a finger: a finger that has lifted leaves no
  // hover behind, and texts say "Tap" (true: a mouse, they say "Click").
  // Set by the host.
  bool hoverLooks = true;

  // Root units: the least width and height of the square over which a touch
  // target takes a finger's presses (the host makes it 44 points of its
  // display); 0 leaves every target its art alone.
  double touchTargetSize = 0;
  // The box, in root units, over which a finger's press can reach `o`: its
  // drawn box, grown about its middle to touchTargetSize where it is smaller
  // when `o` is a touch target (nearer neighbours take their share of it).
  Rect touchBounds(const DisplayObject& o) const;

  // The container that a press at (x, y) would reach; the root when nothing
  // else. While the pointer is a finger (hoverLooks false), touch targets
  // reach as far as their touchBounds (see the top of this file).
  DisplayObject* hitTest(double x, double y);
  // hitTest at pointer(): what the hover, the cursor and what the front end
  // makes ahead see under the pointer (see the top of this file).
  DisplayObject* pointerTarget();

  // The input and platform events above, told after each was handled (a
  // recorder's hook; empty: none): pointer events with their position in root
  // units, Resize with the new size, the others with zeros.
  enum class Input { Down, Up, Move, Resize, Activate, Deactivate };
  std::function<void(Input, double, double)> onInput;

 private:
  void told(Input what, double a, double b);
  void releaseAt(double x, double y);  // the release and click of pointerUp
  // The chain from pointerTarget() up to the root, deepest first.
  std::vector<std::weak_ptr<DisplayObject>> pointerChain();
  void updateHover(double x, double y);

  Point pointer_;
  bool down_ = false;
  std::vector<std::weak_ptr<DisplayObject>> pressChain_;
  std::vector<std::weak_ptr<DisplayObject>> hoverChain_;
};

}  // namespace rt
