// The display root: full-screen size, pointer input and hit-testing.
//
// Pointer coordinates are in root units (screen pixels). A press goes to the
// top-most visible container under the pointer and bubbles to the root; a
// visible item in front swallows a press even when it has no handler. The root
// receives every pointer up. Over and out follow the chain of containers under
// the pointer: each container that gains the pointer gets Over, each that loses
// it gets Out.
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
  // Display set-up flags, kept for the host: content aligned top-left, no
  // automatic scaling (the game scales itself).
  bool alignTopLeft = false;
  bool autoScale = true;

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

  // The container that a press at (x, y) would reach; the root when nothing else.
  DisplayObject* hitTest(double x, double y);

  // The input and platform events above, told after each was handled (a
  // recorder's hook; empty: none): pointer events with their position in root
  // units, Resize with the new size, the others with zeros.
  enum class Input { Down, Up, Move, Resize, Activate, Deactivate };
  std::function<void(Input, double, double)> onInput;

 private:
  void told(Input what, double a, double b);
  void releaseAt(double x, double y);  // the release and click of pointerUp
  std::vector<std::weak_ptr<DisplayObject>> chainAt(double x, double y);
  void updateHover(double x, double y);

  Point pointer_;
  bool down_ = false;
  std::vector<std::weak_ptr<DisplayObject>> pressChain_;
  std::vector<std::weak_ptr<DisplayObject>> hoverChain_;
};

}  // namespace rt
