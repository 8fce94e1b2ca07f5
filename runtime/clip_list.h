// The clips on the display list, in display order: a parent before its
// children, siblings back to front (the order of a walk of the tree from the
// display root). A tick moves them on in this order.
//
// The list is kept as the tree changes, so that a tick never walks the tree:
// each object counts the clips in its subtree, so the place of a subtree that
// joins is found by looking back along its ancestors' earlier children that
// hold clips, and a subtree's clips are linked or unlinked together. A clip
// that dies unlinks itself.
#pragma once

#include <cstddef>

namespace rt {

class Clip;
class DisplayObject;

class ClipList {
 public:
  ClipList() = default;
  ClipList(const ClipList&) = delete;
  ClipList& operator=(const ClipList&) = delete;

  // The clips of `top`'s subtree join at their place (`top` is in the tree).
  void link(DisplayObject& top);
  // The clips of `top`'s subtree leave.
  void unlink(DisplayObject& top);
  void unlinkOne(Clip& c);
  // Empties the list (the display root is being torn down).
  void clear();

  Clip* first() const { return head_; }
  static Clip* next(const Clip& c);
  std::size_t size() const { return size_; }

 private:
  // The last listed clip before `top` in display order, or null.
  static Clip* before(const DisplayObject& top);
  // The last clip of a subtree that holds clips.
  static Clip* lastIn(const DisplayObject& o);
  Clip* linkAfter(DisplayObject& o, Clip* after);
  void insertAfter(Clip& c, Clip* after);

  Clip* head_ = nullptr;
  Clip* tail_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace rt
