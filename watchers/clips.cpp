#include "watchers/clips.h"

#include <functional>
#include <memory>
#include <string>

#include "level/watch.h"
#include "runtime/runtime.h"
#include "watchers/stage_watchers.h"
#include "watchers/tables.h"

namespace watchers {

using namespace frames;  // the watchers show the art's frames

namespace {

// The watch port of the running level when `clip` is inside it.
level::WatchPort* levelOf(const rt::DisplayObject& clip) {
  level::WatchPort* port = level::runningWatchPort(clip.runtime());
  if (!port) return nullptr;
  for (const rt::DisplayObject* o = clip.parent(); o; o = o->parent())
    if (o == &port->clip()) return port;
  return nullptr;
}

// A clip whose delayed step acts only while the clip is still in place.
class WatcherClip : public rt::Clip {
 protected:
  void after(double ms, std::function<void()> step) {
    std::weak_ptr<const void> life = lifeToken();
    runtime().clock().delay(
        ms,
        [this, life, step = std::move(step)] {
          if (life.expired() || !parent() || !onStage()) return;
          auto keep = self();  // the step may take this clip off its holder
          step();
        },
        rt::Guard(life));
  }
  rt::Clip* holder() const { return dynamic_cast<rt::Clip*>(parent()); }
};

// Turn clip: on its last frame it stops, and 50 ms later reports the look.
class TurnClip : public WatcherClip {
 public:
  explicit TurnClip(bool right) : right_(right) {
    setTotalFrames(kTurnClipFrames);
    addFrameScript(kTurnClipFrames, [this] {
      stop();
      after(kTurnReportMs, [this] {
        if (level::WatchPort* port = levelOf(*this))
          (right_ ? port->state().rightLookReported : port->state().leftLookReported) = true;
        if (rt::Clip* h = holder()) h->gotoAndStop(kOnlookerLook);
      });
    });
  }

 private:
  bool right_;
};

// Self-returning watcher: holds still on frame 1; frame 3 lasts 2000 ms.
class SelfReturningClip : public WatcherClip {
 public:
  SelfReturningClip() {
    setTotalFrames(3);
    addFrameScript(1, [this] { stop(); });
    addFrameScript(3, [this] {
      stop();
      std::weak_ptr<const void> life = lifeToken();
      // Whatever frame it shows then, and wherever it is.
      runtime().clock().delay(kLookMs, [this] { gotoAndStop(1); }, rt::Guard(life));
    });
  }
};

// Return clip: after its frames and its wait, its holder shows frame 1.
class ReturnClip : public WatcherClip {
 public:
  explicit ReturnClip(const ReturnClipTiming& t) {
    setTotalFrames(t.frames);
    addFrameScript(t.frames, [this, wait = t.waitMs] {
      stop();
      after(wait, [this] {
        if (rt::Clip* h = holder()) h->gotoAndStop(1);
      });
    });
  }
};

// Indicator: rests on frame 1; frame 30 ends the announce run.
class IndicatorClip : public WatcherClip {
 public:
  IndicatorClip() {
    setTotalFrames(kAnnounceLast);
    addFrameScript(kIndicatorRest, [this] { stop(); });
    addFrameScript(kAnnounceLast, [this] {
      stop();
      if (level::WatchPort* port = level::runningWatchPort(runtime()))
        if (StageWatchers* w = StageWatchers::of(*port)) w->showAnnouncedPeeker();
    });
  }
};

// Scene-2 passer-by: its walk frame clears the level's balloon flag.
class Scene2OnlookerClip : public WatcherClip {
 public:
  Scene2OnlookerClip() {
    addFrameScript(kOnlookerWalk, [this] {
      stop();
      if (level::WatchPort* port = levelOf(*this)) port->state().balloonFlown = false;
    });
  }
};

// Balloon flight: its last frame sets the level's balloon flag.
class BalloonClip : public WatcherClip {
 public:
  BalloonClip() {
    setTotalFrames(kBalloonFrames);
    addFrameScript(kBalloonFrames, [this] {
      stop();
      if (level::WatchPort* port = levelOf(*this)) port->state().balloonFlown = true;
    });
  }
};

template <class T, class... A>
rt::Runtime::ClassFactory make(A... args) {
  return [args...] { return std::make_shared<T>(args...); };
}

}  // namespace

void registerClipClasses(rt::Runtime& runtime) {
  for (const char* right : {"asasa_69", "dgdfg_180", "fgteryr6ty_376", "set43568_393", "hgjghjgh_410"})
    runtime.registerClass(right, make<TurnClip>(true));
  for (const char* left : {"gerter_353", "dfgdrfhd_245", "dfgdfgfgf_90"})
    runtime.registerClass(left, make<TurnClip>(false));
  runtime.registerClass("Symbol5_193", make<SelfReturningClip>());
  for (const ReturnClipTiming& t : kReturnClips) runtime.registerClass(t.name, make<ReturnClip>(t));
  runtime.registerClass("dfgdfg_146", make<IndicatorClip>());
  runtime.registerClass("redeye_237", make<Scene2OnlookerClip>());
  runtime.registerClass("vjxcvnxmvcv_251", make<BalloonClip>());
}

}  // namespace watchers
