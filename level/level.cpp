// The level clip: construction, its frame scripts ("play", "try"), the round
// trip that sets a stage up again, and the small helpers every concern uses.
#include "level/level.h"

#include <cmath>

#include "app/play_time.h"
#include "art/frames.h"
#include "art/layout.h"
#include "level/stage_panel.h"

namespace level {

namespace {

WatchersFactory& defaultWatchers() {
  static WatchersFactory factory;
  return factory;
}

// A runtime's own choice of watchers, when it made one.
struct RuntimeWatchers {
  bool chosen = false;
  WatchersFactory factory;
};

std::unique_ptr<Watchers> makeWatchers(rt::Runtime& runtime, WatchPort& port) {
  const RuntimeWatchers& own = runtime.extension<RuntimeWatchers>();
  const WatchersFactory& make = own.chosen ? own.factory : defaultWatchers();
  std::unique_ptr<Watchers> w = make ? make(port) : nullptr;
  return w ? std::move(w) : std::make_unique<Watchers>();
}

}  // namespace

void installWatchers(WatchersFactory factory) { defaultWatchers() = std::move(factory); }

void installWatchers(rt::Runtime& runtime, WatchersFactory factory) {
  runtime.extension<RuntimeWatchers>() = {true, std::move(factory)};
}

Level::Level(int n)
    : number(n),
      table(levelTable(n)),
      scene(sceneTable(levelTable(n).scene)),
      shell_(rt::Runtime::current(), levelTable(n).slot, levelTable(n).difficult) {
  setTotalFrames(scene.levelFrames);
  addLabel("play", 1);
  addLabel("try", 2);
  addFrameScript(1, [this] { playFrame(); });
  // Scenes 2-4 have a third frame that behaves like "try".
  for (int f = 2; f <= scene.levelFrames; ++f) addFrameScript(f, [this] { tryFrame(); });
  watchers_ = makeWatchers(runtime(), *this);
  registerFields();
}

Level::~Level() = default;

int Level::meterFrameFor(double level) {
  const double f = std::floor(level + 0.5);
  if (!(f >= 1)) return 1;  // also NaN
  return f > 1e9 ? 1000000000 : static_cast<int>(f);
}

// ---------------------------------------------------------------- frame scripts

// Puts a panel at its shown place at once and arms its button.
void Level::standPanel(std::string_view panel, std::string_view button,
                       void (Level::*onPress)(rt::Event&)) {
  if (auto* p = item(panel)) {
    runtime().tweens().killTweensOf(*p);
    p->x = layout::kPanelShown.x;
    p->y = layout::kPanelShown.y;
  }
  if (auto* b = item(button)) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, onPress));
  }
}

// "play": every stage is played here. Runs when the level is first shown and
// after every pass through "try".
void Level::playFrame() {
  stop();
  if (!flow.firstPlayDone) {
    flow.firstPlayDone = true;
    // Before the first countdown step the box shows the first stage's time.
    if (auto* t = childAs<rt::TextField>("timer_txt"))
      t->text = std::to_string(static_cast<long long>(stageTuning().countdownSeconds));
    if (auto* t = childAs<rt::TextField>("time_txt")) t->text = app::formatPlayTime(shell_.playSeconds());
    startStage();
  }
  if (flow.reopenStagePanel) {
    flow.reopenStagePanel = false;
    standPanel("level_pan", "level_pan.next_btn", &Level::nextStage);
    flow.stagePanelStanding = true;
  }
  if (flow.reopenFailPanel) {
    flow.reopenFailPanel = false;
    standPanel("levelfail", "levelfail.try_btn", &Level::retry);
  }
  if (scene.playFrameBindsMute) {
    if (auto* m = item("mute_mc")) {
      m->buttonMode = true;
      m->on(rt::EventType::Press, rt::Handler(this, &Level::toggleMute));
    }
  }
  showMuteState();
}

// "try" (and scenes 2-4's third frame): straight back to "play", which sets
// the stage up again; the stage counters start afresh.
void Level::tryFrame() {
  gotoAndStop("play");
  watchState.peekerPosition = 0;
  meter.meterLevel = 0;
  meter.livesLost = 0;
  restoreStageItems();
  watchers_->stageRebuilt();
}

// What the pass through "try" gives the next stage: the couple, its halves
// and the watchers were built afresh by "play" (they exist on that frame
// only); the meter shows its first frame and the three life icons are whole.
void Level::restoreStageItems() {
  if (auto* m = meterClip()) m->gotoAndStop(frames::kMeterEmpty);
  for (const char* name : {"life1", "life2", "life3"})
    if (auto* life = item(name)) {
      runtime().tweens().killTweensOf(*life);
      life->scaleX = life->scaleY = 1;
    }
}

// ---------------------------------------------------------------- helpers

rt::Clip* Level::couple() const { return childAs<rt::Clip>("char_mc"); }
rt::Clip* Level::meterClip() const { return childAs<rt::Clip>("Loader_Mc"); }
rt::DisplayObject* Level::item(std::string_view path) const { return find(path); }

void Level::show(std::string_view path, bool visible) const {
  if (auto* o = item(path)) o->visible = visible;
}

void Level::slide(std::string_view path, double seconds, double x, double y, rt::Ease ease,
                  void (Level::*then)()) {
  rt::DisplayObject* o = item(path);
  if (!o) {
    if (then) (this->*then)();
    return;
  }
  rt::TweenVars v;
  v.x = x;
  v.y = y;
  v.ease = ease;
  if (then) v.onComplete = guarded(then);
  runtime().tweens().to(*o, seconds, std::move(v));
}

bool Level::live() const { return onStage() && shell_.runningLevel() == this; }

namespace {
void killTweensBelow(rt::Tweener& tweens, const rt::DisplayObject& o) {
  tweens.killTweensOf(o);
  for (const auto& c : o.children()) killTweensBelow(tweens, *c);
}
}  // namespace

// The screen change takes the level off the display list, and nothing of it
// may run or move there any more. The stage's clear-down has stopped its
// clocks, but a press on a peeker left shown after it arms the peeker
// interval again (as the peekers' rules say), which would then fire for good
// on a level no one sees; and a slide may still be under way (the home
// panel's, a life icon's).
void Level::leaveFor(screens::Screen screen) {
  shell_.showScreen(screen);
  if (onStage()) return;
  runtime().clock().cancel(watchState.peekerInterval);
  runtime().clock().cancel(clocks.countdown);
  shell_.stopPlayTimer();
  killTweensBelow(runtime().tweens(), *this);
}

std::function<void()> Level::guarded(void (Level::*step)()) {
  std::weak_ptr<const void> life = lifeToken();
  const unsigned serial = flow.startSerial;
  return [this, life, serial, step] {
    if (!life.expired() && serial == flow.startSerial && live()) (this->*step)();
  };
}

void Level::later(double ms, void (Level::*step)()) {
  runtime().clock().delay(ms, guarded(step), rt::Guard(lifeToken()));
}

bool Level::pauseOverlayShown() const {
  const rt::DisplayObject* o = item("pauseBg_mc");
  return o && o->visible;
}

// ---------------------------------------------------------------- registry

WatchPort* runningWatchPort(rt::Runtime& runtime) {
  ShellPort port(runtime, 0, false);
  auto* lv = dynamic_cast<Level*>(port.runningLevel());
  return lv ? &lv->watchPort() : nullptr;
}

void registerLevelClasses(rt::Runtime& runtime) {
  for (int n = 1; n <= 8; ++n) {
    runtime.registerClass("level" + std::to_string(n), [n] { return std::make_shared<Level>(n); });
    runtime.registerClass(std::string(layout::kStagePanelClass[n - 1]),
                          [n] { return std::make_shared<StagePanel>(n); });
  }
}

}  // namespace level
