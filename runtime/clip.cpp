#include "runtime/clip.h"

#include <algorithm>

namespace rt {

Clip::Clip(std::string instanceName) : DisplayObject(std::move(instanceName)) {}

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
  content_.push_back({from, to, std::move(make), {}});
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
  syncContent(previous, frame);
  // The content step may have run nested scripts that moved this clip on.
  if (current_ != frame) return;
  auto it = scripts_.find(frame);
  if (it != scripts_.end()) {
    auto script = it->second;  // the script may replace itself
    script();
  }
}

void Clip::syncContent(int previous, int frame) {
  auto inRange = [](const ContentItem& c, int f) { return f >= c.from && f <= c.to; };
  // Remove what the new frame does not hold.
  for (auto& c : content_) {
    if (inRange(c, frame)) continue;
    if (auto inst = c.instance.lock()) {
      if (inst->parent() == this) removeChild(inst.get());
    }
    c.instance.reset();
  }
  // Create what the clip has come to from outside its range. Each new item goes
  // in front of the content declared before it and behind the content declared
  // after it; children added by code stay in front of all timeline content.
  for (std::size_t i = 0; i < content_.size(); ++i) {
    ContentItem& c = content_[i];
    if (!inRange(c, frame) || (previous != 0 && inRange(c, previous) && !c.instance.expired()))
      continue;
    if (auto old = c.instance.lock()) {
      if (old->parent() == this) removeChild(old.get());
    }
    auto inst = c.make();
    if (!inst) continue;
    std::size_t index = 0;
    for (std::size_t j = 0; j < i; ++j) {
      auto before = content_[j].instance.lock();
      if (before && before->parent() == this) index = std::max(index, childIndex(before.get()) + 1);
    }
    c.instance = inst;
    addChildAt(inst, index);
    if (current_ != frame) return;  // a nested script moved this clip on
  }
}

}  // namespace rt
