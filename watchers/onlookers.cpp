// The onlookers: each side's choice of a crossing, its per-tick step, the
// hand-over of a one-side stage, the tap, and the hold of their pictures.
#include <algorithm>
#include <cmath>

#include "art/layout.h"
#include "level/random_number.h"
#include "runtime/runtime.h"
#include "watchers/stage_watchers.h"

namespace watchers {

using namespace frames;  // the watchers show the art's frames

namespace {

constexpr double kHandOverChoiceMs = 100;  // a hand-over -> the other side's choice

}  // namespace

bool& StageWatchers::lookReported(const Side& s) {
  return s.right ? port_.state().rightLookReported : port_.state().leftLookReported;
}

bool& StageWatchers::watching(const Side& s) {
  return s.right ? port_.state().rightWatching : port_.state().leftWatching;
}

const level::Lane& StageWatchers::lane(const Side& s) const {
  return s.right ? port_.sceneRules().right : port_.sceneRules().left;
}

rt::DisplayObject* StageWatchers::onlooker(Side& s) {
  if (s.onlookerName.empty()) return s.placeholder.get();
  return port_.clip().child(s.onlookerName);
}

rt::Handler StageWatchers::stepHandler(Side& s) {
  std::weak_ptr<const void> life = port_.clip().lifeToken();
  return rt::Handler(this, s.right ? "right step" : "left step", [this, &s, life](rt::Event&) {
    if (!life.expired()) step(s);
  });
}

rt::Handler StageWatchers::tapHandler(Side& s) {
  std::weak_ptr<const void> life = port_.clip().lifeToken();
  return rt::Handler(this, s.right ? "right tap" : "left tap", [this, &s, life](rt::Event&) {
    if (!life.expired()) tap(s);
  });
}

void StageWatchers::bindStep(Side& s) {
  port_.clip().runtime().stage().on(rt::EventType::EnterFrame, stepHandler(s));
  s.stepBound = true;
}

void StageWatchers::unbindStep(Side& s) {
  port_.clip().runtime().stage().off(rt::EventType::EnterFrame, stepHandler(s));
  s.stepBound = false;
}

// The choice of a crossing. It neither moves the onlooker nor changes its frame.
void StageWatchers::choose(Side& s) {
  if (!port_.onPlayFrame() || port_.pauseOverlayShown()) return;
  const level::SceneTable& scene = port_.sceneRules();
  int number = 1;
  const std::size_t stage = level::stageIndex(port_.stage());
  const std::vector<int>& order = s.right ? scene.rightOrders[stage] : scene.leftOrders[stage];
  if (!order.empty()) {
    const int size = static_cast<int>(order.size());
    if (s.orderPosition < 0 || s.orderPosition >= size) s.orderPosition = 0;
    number = order[static_cast<std::size_t>(s.orderPosition)];
    s.orderPosition = s.orderPosition + 1 >= size ? 0 : s.orderPosition + 1;
  }
  s.onlookerName = std::string(s.right ? "Rchar_mc" : "Lchar_mc") + std::to_string(number);

  const std::vector<double>& turns = s.right ? scene.rightTurns : scene.leftTurns;
  const std::vector<int> pick =
      level::randomNumber::generateRandom(1, static_cast<int>(turns.size()));
  if (pick.size() > 1) s.turnPoint = turns.at(static_cast<std::size_t>(pick[1] - 1));

  const double wait = s.right ? port_.state().rightWaitMs : port_.state().leftWaitMs;
  later(std::isfinite(wait) ? wait : 0, [this, &s] {
    s.inView = true;
    if (s.stepWanted && !s.stepBound && !held_) bindStep(s);
  });
}

void StageWatchers::step(Side& s) {
  if (!port_.onPlayFrame() || port_.pauseOverlayShown()) return;
  if (!s.inView) {
    showCues(s);  // waiting out of sight: the flag may have changed meanwhile
    return;
  }
  if (!s.right && rows_.leftNeedsOwnOnlooker && s.onlookerName != "Lchar_mc1") return;
  rt::DisplayObject* who = onlooker(s);
  if (!who) return;
  auto* clip = s.onlookerName.empty() ? nullptr : dynamic_cast<rt::Clip*>(who);
  const level::SceneTable& scene = port_.sceneRules();
  const level::Lane& ln = lane(s);
  const double dir = s.right ? -1 : 1;

  // 1. Move, unless it stands looking or is past its far limit.
  const bool looking = clip && clip->currentFrame() == kOnlookerLook;
  const bool beforeLimit = s.right ? who->x >= ln.farLimit : who->x <= ln.farLimit;
  if (!looking && beforeLimit) who->x += dir * (s.hurrying ? scene.hurryStep : scene.step);
  // 2. Turn on the turn point exactly.
  if (clip && who->x == s.turnPoint) clip->gotoAndStop(kOnlookerTurn);
  // 3. Take the look its turn clip reported.
  if (lookReported(s)) {
    lookReported(s) = false;
    watching(s) = true;
    if (rt::DisplayObject* hit = who->child("hit")) {
      hit->buttonMode = true;
      hit->on(rt::EventType::Press, tapHandler(s));
    }
  }
  // 4. The far edge: back to the re-entry place, out of view.
  const bool atLimit = s.right ? who->x <= ln.farLimit : who->x >= ln.farLimit;
  if (!atLimit) {
    showCues(s);
    return;
  }
  who->x = ln.reEntry;
  if (clip && rows_.walkAtReEntry) clip->gotoAndStop(kOnlookerWalk);
  s.hurrying = false;
  s.inView = false;
  showCues(s);
  if (scene.onlookerSides[level::stageIndex(port_.stage())] == level::Sides::OneSide) {
    handOver(s);
  } else {
    choose(s);
  }
}

// The cues of the side's catch flag: the small "!" over its onlooker, and the
// edge marker while the onlooker is out of the picture. Each pops in afresh
// when it comes up.
void StageWatchers::showCues(Side& s) {
  rt::DisplayObject* who = onlooker(s);
  const bool flagged = watching(s);
  if (auto* a = who ? dynamic_cast<rt::Clip*>(who->child("alert_mc")) : nullptr) {
    if (flagged && !a->visible) a->gotoAndPlay(1);
    a->visible = flagged;
  }
  auto* mark = port_.clip().childAs<rt::Clip>(s.right ? "Redge_mc" : "Ledge_mc");
  if (!mark) return;
  const double x = who ? who->x : 0;
  const bool away =
      flagged && !s.onlookerName.empty() && who &&
      (x < -layout::kWalkerHalfWidth || x > layout::kCanvasWidth + layout::kWalkerHalfWidth);
  if (!away) {
    mark->visible = false;
    return;
  }
  // The frame of the side's onlooker number k shows onlooker k's face.
  const int number = s.onlookerName.back() - '0';
  if (!mark->visible || mark->currentFrame() != number) {
    mark->gotoAndStop(number);
    if (auto* face = dynamic_cast<rt::Clip*>(mark->child("mark"))) face->gotoAndPlay(1);
  }
  mark->visible = true;
}

// A one-side stage: the other side sets off as soon as this one has left.
void StageWatchers::handOver(Side& s) {
  Side& o = other(s);
  o.inView = true;
  o.stepWanted = true;
  bindStep(o);
  s.stepWanted = false;
  unbindStep(s);
  later(kHandOverChoiceMs, [this, &o] { choose(o); });
}

// A press on the side's onlooker acts on the side's current onlooker.
void StageWatchers::tap(Side& s) {
  const bool hurries = port_.sceneRules().hurryStep != port_.sceneRules().step;
  // The left passer-by of scene 2 hurries at any press, looking or not.
  if (hurries && !s.right) s.hurrying = true;
  if (!watching(s)) return;
  if (hurries && s.right) s.hurrying = true;
  rt::DisplayObject* who = onlooker(s);
  rt::DisplayObject* hit = who ? who->child("hit") : nullptr;
  if (hit) hit->buttonMode = false;
  if (auto* clip = s.onlookerName.empty() ? nullptr : dynamic_cast<rt::Clip*>(who))
    clip->gotoAndStop(s.right ? rows_.tapFrameRight : rows_.tapFrameLeft);
  if (hit) hit->off(rt::EventType::Press, tapHandler(s));
  watching(s) = false;
  showCues(s);
}

// The hold: walk and turn (and sent-away) become their held frames; a look
// is left as it is. A turning onlooker loses its turn clip and its look.
void StageWatchers::freeze(Side& s) {
  if (s.onlookerName.empty()) return;
  auto* clip = port_.clip().childAs<rt::Clip>(s.onlookerName);
  if (!clip) return;
  const int f = clip->currentFrame();
  if (f == kOnlookerWalk || f == kOnlookerTurn) clip->gotoAndStop(rows_.heldWalk);
  else if (rows_.away && f == *rows_.away) clip->gotoAndStop(*rows_.heldAway);
  showCues(s);
}

void StageWatchers::unfreeze(Side& s) {
  if (s.onlookerName.empty()) return;
  auto* clip = port_.clip().childAs<rt::Clip>(s.onlookerName);
  if (!clip) return;
  const int f = clip->currentFrame();
  if (f == rows_.heldWalk) {
    clip->gotoAndStop(kOnlookerWalk);
    showCues(s);
  } else if (rows_.heldAway && f == *rows_.heldAway) {
    clip->gotoAndStop(*rows_.away);
    // A balloon that has flown does not come back.
    if (rows_.hasBalloons)
      if (auto* own = port_.clip().child(s.right ? "Rchar_mc1" : "Lchar_mc1"))
        if (auto* balloon = own->child("baloon_mc")) balloon->visible = !port_.state().balloonFlown;
  }
}

}  // namespace watchers
