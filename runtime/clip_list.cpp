/*
 * Keeps a doubly linked list of clips in step with the tree, with the links stored in the clips
 * themselves. A joining subtree first finds the clip it must follow, then chains its own clips
 * after that one; a leaving subtree is walked the same way and drops each listed clip. Both walks
 * skip branches whose clip count is zero, so the counts must be right before either starts.
 */
#include "runtime/clip_list.h"

#include "runtime/clip.h"

namespace rt {

Clip* ClipList::next(const Clip& c) { return c.nextListed_; }

Clip* ClipList::lastIn(const DisplayObject& o) {
  const DisplayObject* at = &o;
  for (;;) {
    const DisplayObject* deeper = nullptr;
    for (auto it = at->children_.rbegin(); it != at->children_.rend(); ++it)
      if ((*it)->clips_) {
        deeper = it->get();
        break;
      }
    // No child holds a clip, so the one counted here is the object itself. The cast is right only
    // because callers pass objects whose count is above zero.
    if (!deeper) return static_cast<Clip*>(const_cast<DisplayObject*>(at));
    at = deeper;
  }
}

Clip* ClipList::before(const DisplayObject& top) {
  const DisplayObject* node = &top;
  for (const DisplayObject* p = top.parent_; p; node = p, p = p->parent_) {
    const auto& kids = p->children_;
    std::size_t i = 0;
    while (kids[i].get() != node) ++i;
    while (i-- > 0)
      if (kids[i]->clips_) return lastIn(*kids[i]);
    // No earlier sibling holds a clip, so a clip parent comes directly before.
    if (p->isClip_) return static_cast<Clip*>(const_cast<DisplayObject*>(p));
  }
  return nullptr;
}

void ClipList::insertAfter(Clip& c, Clip* after) {
  c.prevListed_ = after;
  c.nextListed_ = after ? after->nextListed_ : head_;
  if (c.nextListed_)
    c.nextListed_->prevListed_ = &c;
  else
    tail_ = &c;
  if (after)
    after->nextListed_ = &c;
  else
    head_ = &c;
  c.listed_ = true;
  ++size_;
}

Clip* ClipList::linkAfter(DisplayObject& o, Clip* after) {
  if (o.isClip_) {
    auto& c = static_cast<Clip&>(o);
    insertAfter(c, after);
    after = &c;
  }
  for (auto& ch : o.children_)
    if (ch->clips_) after = linkAfter(*ch, after);
  return after;
}

void ClipList::link(DisplayObject& top) {
  if (top.clips_) linkAfter(top, before(top));
}

void ClipList::unlinkOne(Clip& c) {
  if (!c.listed_) return;
  (c.prevListed_ ? c.prevListed_->nextListed_ : head_) = c.nextListed_;
  (c.nextListed_ ? c.nextListed_->prevListed_ : tail_) = c.prevListed_;
  c.prevListed_ = c.nextListed_ = nullptr;
  c.listed_ = false;
  --size_;
}

void ClipList::unlink(DisplayObject& top) {
  if (!top.clips_) return;
  if (top.isClip_) unlinkOne(static_cast<Clip&>(top));
  for (auto& ch : top.children_)
    if (ch->clips_) unlink(*ch);
}

void ClipList::clear() {
  while (head_) unlinkOne(*head_);
}

}  // namespace rt
