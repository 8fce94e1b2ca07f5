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
#pragma once

#include <climits>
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

  bool interactive() const override { return true; }

 protected:
  void onAdded() override;

 private:
  struct ContentItem {
    int from, to;
    Factory make;
    std::weak_ptr<DisplayObject> instance;
  };
  void enterFrame(int frame);
  void syncContent(int previous, int frame);
  int clampFrame(int frame) const;

  int totalFrames_ = 1;
  int current_ = 0;  // 0 until the clip has shown its first frame
  int loopFrom_ = 1;  // where play goes on after the last frame
  bool playing_ = true;
  std::map<std::string, int, std::less<>> labels_;
  std::map<int, std::function<void()>> scripts_;
  std::vector<ContentItem> content_;
};

}  // namespace rt
