#include "runtime/clip.h"

#include <algorithm>
#include <array>

#include "runtime/runtime.h"

namespace rt {

// A short list of item numbers: a few on the stack, more on the heap.
class Clip::Items {
 public:
  void push(std::size_t i) {
    if (size_ < fixed_.size()) {
      fixed_[size_++] = i;
      return;
    }
    if (more_.empty()) more_.assign(fixed_.begin(), fixed_.end());
    more_.push_back(i);
    ++size_;
  }
  std::size_t* begin() { return more_.empty() ? fixed_.data() : more_.data(); }
  std::size_t* end() { return begin() + size_; }

 private:
  std::array<std::size_t, 16> fixed_;
  std::vector<std::size_t> more_;
  std::size_t size_ = 0;
};

Clip::Clip(std::string instanceName) : DisplayObject(std::move(instanceName)) {
  isClip_ = true;
  clips_ = 1;
}

Clip::~Clip() {
  // The instances that outlive this clip are no one's content any more.
  for (auto& c : content_)
    if (c.instance) c.instance->contentOf_ = nullptr;
  // (Both only while the runtime lives: its teardown empties the list first.)
  if (listed_) runtime().clips_.unlinkOne(*this);
  if (tickSlot_ != static_cast<std::size_t>(-1)) runtime().forgetMoving(*this);
}

void Clip::setTotalFrames(int n) {
  totalFrames_ = std::max(1, n);
  if (totalFrames_ == 1) playing_ = false;
}

void Clip::addLabel(std::string label, int frame) { labels_[std::move(label)] = frame; }

int Clip::frameOf(std::string_view label) const {
  auto it = labels_.find(label);
  return it == labels_.end() ? 0 : it->second;
}

void Clip::addFrameScript(int frame, std::function<void()> script) {
  scripts_[frame] = std::move(script);
}

void Clip::addContent(int from, int to, Factory make) {
  content_.push_back({from, to, std::move(make), nullptr});
  // Declared while its frame shows: made at the next frame change.
  if (current_ != 0 && holds(content_.size() - 1, current_)) addPending(content_.size() - 1);
}

std::string Clip::currentLabel() const {
  std::string best;
  int bestFrame = 0;
  for (const auto& [label, f] : labels_)
    if (f <= current_ && f > bestFrame) {
      best = label;
      bestFrame = f;
    }
  return best;
}

int Clip::clampFrame(int frame) const { return std::clamp(frame, 1, totalFrames_); }

void Clip::gotoAndStop(int frame) {
  playing_ = false;
  enterFrame(clampFrame(frame));
}

void Clip::gotoAndStop(std::string_view label) {
  int f = frameOf(label);
  if (f) gotoAndStop(f);
}

void Clip::gotoAndPlay(int frame) {
  playing_ = totalFrames_ > 1;
  enterFrame(clampFrame(frame));
}

void Clip::gotoAndPlay(std::string_view label) {
  int f = frameOf(label);
  if (f) gotoAndPlay(f);
}

void Clip::advanceFrame() {
  if (!playing_ || totalFrames_ <= 1 || current_ == 0) return;
  enterFrame(current_ >= totalFrames_ ? clampFrame(loopFrom_) : current_ + 1);
}

void Clip::onAdded() {
  // A clip shows its first frame (content, then script) when it is first
  // given a parent, so that whoever created it can keep a reference to it
  // before any of its scripts run.
  if (current_ == 0) enterFrame(1);
}

void Clip::enterFrame(int frame) {
  auto keep = weak_from_this().lock();
  int previous = current_;
  current_ = frame;
  if (frame != previous) stamp(&ChangeStamps::frame);
  syncContent(previous, frame);
  // The content step may have run nested scripts that moved this clip on.
  if (current_ != frame) return;
  auto it = scripts_.find(frame);
  if (it != scripts_.end()) {
    auto script = it->second;  // the script may replace itself
    script();
  }
}

void Clip::makeIndex() {
  const int top = totalFrames_ + 1;
  auto make = [&](int ContentItem::*bound, std::vector<Bound>& by, std::vector<std::uint32_t>& at) {
    by.clear();
    for (std::size_t i = 0; i < content_.size(); ++i)
      by.push_back({std::clamp(content_[i].*bound, 0, top), static_cast<std::uint32_t>(i)});
    std::sort(by.begin(), by.end(), [](const Bound& p, const Bound& q) {
      return p.frame < q.frame || (p.frame == q.frame && p.item < q.item);
    });
    at.assign(static_cast<std::size_t>(top) + 2, 0);
    std::size_t pos = 0;
    for (int f = 0; f <= top + 1; ++f) {
      while (pos < by.size() && by[pos].frame < f) ++pos;
      at[static_cast<std::size_t>(f)] = static_cast<std::uint32_t>(pos);
    }
  };
  make(&ContentItem::from, index_.byFrom, index_.fromAt);
  make(&ContentItem::to, index_.byTo, index_.toAt);
  index_.frames = totalFrames_;
}

void Clip::changed(int a, int b, Items& out) {
  auto wanted = [&](std::size_t i) { return holds(i, b) && !(a != 0 && holds(i, a)); };
  if (!indexed()) {
    if (a == 0) {  // the first frame: one look at every item, no index yet
      for (std::size_t i = 0; i < content_.size(); ++i)
        if (wanted(i)) out.push(i);
      return;
    }
    makeIndex();
  }
  // The items of one list whose frame lies in [lo, hi].
  const int top = totalFrames_ + 1;
  auto span = [&](bool byFrom, int lo, int hi) {
    const auto& by = byFrom ? index_.byFrom : index_.byTo;
    const auto& at = byFrom ? index_.fromAt : index_.toAt;
    lo = std::clamp(lo, 0, top + 1);
    hi = std::clamp(hi, -1, top);
    const std::uint32_t first = at[static_cast<std::size_t>(lo)];
    const std::uint32_t end = hi < lo ? first : at[static_cast<std::size_t>(hi) + 1];
    return std::pair{by.begin() + first, by.begin() + end};
  };
  // An item alive at b and not at a either starts after a (when a < b) or
  // ends before a (when a > b): those starts or ends lie between the two
  // frames, which for a step of one frame are the items starting or ending
  // right there. Every item alive at b also starts by b and ends at b or
  // later; after a longer jump (a loop back to frame 1) that can be fewer.
  const bool forward = a != 0 && a < b;
  auto [first, end] = a == 0    ? span(true, 0, b)
                      : forward ? span(true, a + 1, b)
                                : span(false, b, a - 1);
  if (a != 0 && (b - a > 1 || a - b > 1)) {
    auto [otherFirst, otherEnd] = forward ? span(false, b, top) : span(true, 0, b);
    if (otherEnd - otherFirst < end - first) first = otherFirst, end = otherEnd;
  }
  for (auto it = first; it != end; ++it)
    if (wanted(it->item)) out.push(it->item);
  std::sort(out.begin(), out.end());
}

void Clip::addPending(std::size_t slot) {
  auto at = std::lower_bound(pending_.begin(), pending_.end(), slot);
  if (at == pending_.end() || *at != slot) pending_.insert(at, slot);
}

void Clip::untrack(DisplayObject& instance) {
  content_[instance.contentSlot_].instance = nullptr;
  instance.contentOf_ = nullptr;
}

void Clip::contentDied(std::size_t slot) {
  content_[slot].instance = nullptr;
  // Still in the range: made again at the next frame change.
  if (current_ != 0 && holds(slot, current_)) addPending(slot);
}

void Clip::syncContent(int previous, int frame) {
  if (content_.empty()) return;
  // A step of one frame where no item ends or starts and none waits: nothing to do.
  if (previous != 0 && frame == previous + 1 && pending_.empty() && indexed()) {
    const auto p = static_cast<std::size_t>(previous), f = static_cast<std::size_t>(frame);
    if (index_.toAt[p] == index_.toAt[p + 1] && index_.fromAt[f] == index_.fromAt[f + 1]) return;
  }
  // Remove what the new frame does not hold.
  if (previous != 0 && previous != frame) {
    Items leaving;
    changed(frame, previous, leaving);
    for (std::size_t i : leaving) {
      DisplayObject* inst = content_[i].instance;
      if (!inst) continue;
      untrack(*inst);
      if (inst->parent() == this) removeChild(inst);
    }
  }
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](std::size_t i) { return !holds(i, frame); }),
                 pending_.end());
  // What the clip has come to from outside its range joins the items that wait
  // for an instance.
  if (previous != frame) {
    Items arriving;
    changed(previous, frame, arriving);
    for (std::size_t i : arriving) addPending(i);
  }
  // Create them in item order. Each new item goes in front of the content
  // declared before it and behind the content declared after it; children
  // added by code stay in front of all timeline content. A script run by a new
  // item may change this list (an item dies, the clip moves on).
  std::size_t done = 0;
  for (;;) {
    auto next = std::lower_bound(pending_.begin(), pending_.end(), done);
    if (next == pending_.end()) break;
    const std::size_t i = *next;
    pending_.erase(next);
    done = i + 1;
    if (DisplayObject* old = content_[i].instance) {
      untrack(*old);
      if (old->parent() == this) removeChild(old);
    }
    auto inst = content_[i].make();
    if (!inst) {
      addPending(i);  // tried again at the next frame change
      continue;
    }
    if (inst->contentOf_) inst->contentOf_->untrack(*inst);
    std::size_t index = 0;
    for (std::size_t k = children().size(); k-- > 0;) {
      const DisplayObject& c = *children()[k];
      if (c.contentOf_ == this && c.contentSlot_ < i) {
        index = k + 1;
        break;
      }
    }
    content_[i].instance = inst.get();
    inst->contentOf_ = this;
    inst->contentSlot_ = i;
    addChildAt(inst, index);
    if (current_ != frame) return;  // a nested script moved this clip on
  }
}

}  // namespace rt
