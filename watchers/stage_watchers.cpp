// The watchers' entry points (what the level calls at a stage's moments) and
// the registry that lets the indicator clip reach
// the watchers of its running level.
#include "watchers/stage_watchers.h"

#include <algorithm>
#include <map>

#include "runtime/runtime.h"
#include "watchers/clips.h"

namespace watchers {

namespace {

// The watchers of each live level of one runtime, by the level's port.
struct Registry {
  std::map<const level::WatchPort*, StageWatchers*> byPort;
};

Registry& registry(rt::Runtime& runtime) { return runtime.extension<Registry>(); }

constexpr double kChoiceDelayMs = 100;  // the watchers' start -> the first choice

}  // namespace

StageWatchers::StageWatchers(level::WatchPort& port)
    : port_(port), rows_(watcherRows(port.sceneRules().number)) {
  for (Side* s : {&right_, &left_}) s->placeholder = std::make_shared<rt::Clip>();
  registry(port_.clip().runtime()).byPort[&port_] = this;
  registerFields();
}

StageWatchers::~StageWatchers() { registry(port_.clip().runtime()).byPort.erase(&port_); }

StageWatchers* StageWatchers::of(const level::WatchPort& port) {
  auto& map = registry(const_cast<level::WatchPort&>(port).clip().runtime()).byPort;
  auto it = map.find(&port);
  return it == map.end() ? nullptr : it->second;
}

void StageWatchers::later(double ms, std::function<void()> fn) {
  port_.clip().runtime().clock().delay(ms, std::move(fn), rt::Guard(port_.clip().lifeToken()));
}

// The watchers' step of a stage start: the peeker interval, then the
// onlookers by the stage's side rule.
void StageWatchers::start() {
  held_ = false;
  if (port_.sceneRules().hasPeekers) armPeekerInterval(port_.levelRules().firstPeekerMs);
  switch (port_.sceneRules().onlookerSides[level::stageIndex(port_.stage())]) {
    case level::Sides::None:
      break;
    case level::Sides::OneSide: {
      const auto& coin = port_.state().sideCoin;
      const std::optional<int> pick = coin.size() > 1 ? coin[1] : std::nullopt;
      if (pick != 1 && pick != 2) break;
      Side& s = *pick == 1 ? right_ : left_;
      s.stepWanted = true;
      bindStep(s);
      later(kChoiceDelayMs, [this, &s] { choose(s); });
      break;
    }
    case level::Sides::BothSides:
      right_.stepWanted = left_.stepWanted = true;
      bindStep(right_);
      bindStep(left_);
      later(kChoiceDelayMs, [this] {
        choose(right_);
        choose(left_);
      });
      break;
  }
}

void StageWatchers::stopSteps() {
  unbindStep(right_);
  unbindStep(left_);
  held_ = true;
}

void StageWatchers::resumeSteps(level::Resume why) {
  held_ = false;
  const level::SceneTable& scene = port_.sceneRules();
  const level::StepRule rule = why == level::Resume::FromPause
                                   ? scene.pauseResume
                                   : scene.homeNoResume[level::stageIndex(port_.stage())];
  for (Side* s : {&right_, &left_})
    if (rule == level::StepRule::AllSteps || s->inView) bindStep(*s);
}

void StageWatchers::freeze() {
  freeze(right_);
  freeze(left_);
}

void StageWatchers::unfreeze() {
  unfreeze(right_);
  unfreeze(left_);
}

void StageWatchers::clearDown() {
  if (port_.sceneRules().clearDownResetsOrders) right_.orderPosition = left_.orderPosition = 0;
  right_.stepWanted = left_.stepWanted = false;
  // The level has cleared the flags: no cue stays up.
  showCues(right_);
  showCues(left_);
}

void StageWatchers::stageRebuilt() {
  if (port_.sceneRules().hasPeekers) port_.state().peekerWatching = false;
}

std::unique_ptr<level::Watchers> makeStageWatchers(level::WatchPort& port) {
  return std::make_unique<StageWatchers>(port);
}

void install(rt::Runtime& runtime) {
  registerClipClasses(runtime);
  level::installWatchers(makeStageWatchers);
}

}  // namespace watchers
