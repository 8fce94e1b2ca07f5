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
  bool empty() const { return size_ == 0; }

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
  if (listed_) runtime().clips_.unlinkOne(*this);
  runtime().forgetMoving(*this);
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
  byFrom_.clear();
  byTo_.clear();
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
  enterFrame(current_ >= totalFrames_ ? 1 : current_ + 1);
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

void Clip::changed(int a, int b, Items& out) {
  if (byFrom_.size() != content_.size()) {
    byFrom_.resize(content_.size());
    for (std::size_t i = 0; i < content_.size(); ++i) byFrom_[i] = i;
    byTo_ = byFrom_;
    std::stable_sort(byFrom_.begin(), byFrom_.end(),
                     [this](auto i, auto j) { return content_[i].from < content_[j].from; });
    std::stable_sort(byTo_.begin(), byTo_.end(),
                     [this](auto i, auto j) { return content_[i].to < content_[j].to; });
  }
  // An item alive at b and not at a either starts after a (when a < b) or
  // ends before a (when a > b); every one alive at b starts by b and ends at b
  // or later. Of the two index ranges that hold them all, the shorter is read.
  const int fromLo = a != 0 && a < b ? a + 1 : INT_MIN;
  const int toHi = a != 0 && a > b ? a - 1 : INT_MAX;
  auto firstFrom = std::lower_bound(byFrom_.begin(), byFrom_.end(), fromLo,
                                    [this](auto i, int f) { return content_[i].from < f; });
  auto endFrom = std::upper_bound(firstFrom, byFrom_.end(), b,
                                  [this](int f, auto i) { return f < content_[i].from; });
  auto firstTo = std::lower_bound(byTo_.begin(), byTo_.end(), b,
                                  [this](auto i, int f) { return content_[i].to < f; });
  auto endTo = std::upper_bound(firstTo, byTo_.end(), toHi,
                                [this](int f, auto i) { return f < content_[i].to; });
  const bool useFrom = endFrom - firstFrom <= endTo - firstTo;
  for (auto it = useFrom ? firstFrom : firstTo, end = useFrom ? endFrom : endTo; it != end; ++it)
    if (holds(*it, b) && !(a != 0 && holds(*it, a))) out.push(*it);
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
