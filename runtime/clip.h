// Timeline clips: numbered frames (from 1), frame labels, frame scripts and
// per-frame content.
//
// A frame script runs every time its clip shows that frame: when the clip is
// first added to a parent (frame 1), when code shows the frame, and when the
// clip's own play reaches it. Per-frame content is declared as items that exist
// on a range of frames: an item is created (nested clips at their own frame 1)
// when the clip comes to its range from outside it, and removed when the clip
// shows a frame outside the range. Content is in place before the frame's
// script runs; a script may stop the clip, show another frame or change the
// display list.
//
// A frame change touches only the content that differs between the two frames:
// the items are indexed by their first and last frames, so the ones that leave
// and the ones that arrive are found without looking at the others. Items in
// the frame's range that have no instance (theirs died, or a script moved the
// clip on before they were made) wait in a short list and are made at the next
// frame change, as the ones that arrive are.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display_object.h"

namespace rt {

class Clip : public DisplayObject {
 public:
  using Factory = std::function<std::shared_ptr<DisplayObject>()>;

  explicit Clip(std::string instanceName = {});

  // The class or symbol the clip was created from (empty for plain clips).
  std::string className;

  // Timeline definition.
  void setTotalFrames(int n);
  int totalFrames() const { return totalFrames_; }
  // The frame a playing clip goes on at after its last one (default 1).
  void setLoopFrame(int frame) { loopFrom_ = frame; }
  void addLabel(std::string label, int frame);
  // Frame of a label, 0 if unknown.
  int frameOf(std::string_view label) const;
  void addFrameScript(int frame, std::function<void()> script);
  // Declares content that exists on frames [from, to] (to clamps to the last).
  void addContent(int from, int to, Factory make);

  // Playhead.
  int currentFrame() const { return current_; }
  // Label of the current frame, or of the nearest labelled frame before it.
  std::string currentLabel() const;
  bool isPlaying() const { return playing_; }
  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label);
  void play() { playing_ = totalFrames_ > 1; }
  void stop() { playing_ = false; }
  bool initialised() const { return current_ != 0; }

  // Moves a playing clip one frame on (past the last frame to its loop frame, 1
  // unless set).
  void advanceFrame();

  // Will the next tick move it: playing, with more than one frame, shown once.
  bool moves() const { return playing_ && totalFrames_ > 1 && current_ != 0; }

  bool interactive() const override { return true; }

  ~Clip() override;

 protected:
  void onAdded() override;

 private:
  friend class DisplayObject;
  friend class ClipList;
  friend class Runtime;

  struct ContentItem {
    int from, to;
    Factory make;
    DisplayObject* instance = nullptr;  // its death clears this
  };
  // Item numbers, in item order, of the content alive at frame `b` and not at
  // frame `a` (a = 0: not shown before).
  class Items;
  void changed(int a, int b, Items& out);
  void enterFrame(int frame);
  void syncContent(int previous, int frame);
  void untrack(DisplayObject& instance);
  void contentDied(std::size_t slot);
  void addPending(std::size_t slot);
  bool holds(std::size_t slot, int frame) const {
    return frame >= content_[slot].from && frame <= content_[slot].to;
  }
  int clampFrame(int frame) const;

  int totalFrames_ = 1;
  int current_ = 0;  // 0 until the clip has shown its first frame
  int loopFrom_ = 1;  // where play goes on after the last frame
  bool playing_ = true;
  std::map<std::string, int, std::less<>> labels_;
  std::map<int, std::function<void()>> scripts_;
  std::vector<ContentItem> content_;
  // The content's index: items by first frame and by last frame (each then by
  // item number, the frames held within 0 .. totalFrames + 1), and for each
  // frame f the first place in each list with a frame of f or later. Made at
  // the first frame change after the first frame (which reads every item once
  // anyway), again after content is added or the frame count changes.
  struct Bound {
    int frame;
    std::uint32_t item;
  };
  struct Index {
    int frames = -1;  // the totalFrames it was made for; -1: none
    std::vector<Bound> byFrom, byTo;
    std::vector<std::uint32_t> fromAt, toAt;
  } index_;
  void makeIndex();
  bool indexed() const {
    return index_.frames == totalFrames_ && index_.byFrom.size() == content_.size();
  }
  // Items in the current frame's range with no instance, by item number.
  std::vector<std::size_t> pending_;

  // The runtime's list of clips on the display list (display order).
  Clip* prevListed_ = nullptr;
  Clip* nextListed_ = nullptr;
  bool listed_ = false;
  // Place in the running tick's list of clips to move, or npos.
  std::size_t tickSlot_ = static_cast<std::size_t>(-1);
};

}  // namespace rt
