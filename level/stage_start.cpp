// The start of every stage: controls bound, couple armed, HUD in place, the
// countdown and play-time clock started, then the watchers.
//
// The first stage of a level brings the HUD in with the entrance: 100 ms after
// the start the meter slides in (1 s), then the three life icons (1 s), then
// the buttons and the countdown box (1 s); 1500 ms after those began, the boy
// and the girl walk in side by side (2 s); 2000 ms after that the couple shows
// and the clocks start (5.6 s), and 100 ms later the watchers (5.7 s). Every
// later stage and every retry places the HUD at once 100 ms after the start:
// couple and clocks at 200 ms, watchers at 300 ms. The couple takes presses
// from 300 ms on, once it is shown.
#include <string>

#include "art/layout.h"
#include "level/level.h"
#include "level/random_number.h"

namespace level {

namespace {

struct HudPlace {
  const char* item;
  layout::Place at;
};

// Where the entrance slides the HUD to, and the instant placement puts it.
const HudPlace kMeterPlace{"Loader_Mc", layout::kLoaderHud};
const HudPlace kLifePlaces[3] = {{"life1", layout::kLifeHud[0]},
                                 {"life2", layout::kLifeHud[1]},
                                 {"life3", layout::kLifeHud[2]}};
const HudPlace kButtonPlaces[5] = {{"home_mc", layout::kHomeHud},
                                   {"mute_mc", layout::kMuteHud},
                                   {"pause_mc", layout::kPauseHud},
                                   {"tbox", layout::kTboxHud},
                                   {"timer_txt", layout::kTimerTextHud}};

constexpr double kSlideSeconds = 1.0;
constexpr double kWalkInSeconds = 2.0;
constexpr double kStepDelayMs = 100;      // start -> HUD; couple -> watchers
constexpr double kArmCoupleMs = 300;      // start -> the couple takes presses
constexpr double kButtonsToWalkMs = 1500;  // buttons begin -> the walk-in begins
constexpr double kWalkToCoupleMs = 2000;   // walk-in begins -> couple and clocks

}  // namespace

void Level::startStage() {
  ++flow.startSerial;
  flow.phase = StagePhase::SettingUp;
  showPauseOverlay(false);
  show("char_mc", false);
  if (scene.coinAtStageStart) drawSideCoin();
  if (!flow.entranceStarted) {
    flow.entranceStarted = true;
    later(kStepDelayMs, &Level::entranceMeter);
  } else {
    later(kStepDelayMs, &Level::placeHudAtOnce);
  }
  if (scene.blockerHiddenAtStageStart) show("action_mc", false);
  if (scene.hasPeekers)
    watchState.peekerOrder = randomNumber::generateRandom(1, stageTuning().peekers.value_or(0));
  showPauseOverlay(false);
  bindControls();
  later(kArmCoupleMs, &Level::armCouple);
  watchState.leftWaitMs = onlookerWaits().leftMs;
  watchState.rightWaitMs = onlookerWaits().rightMs;
}

// The HUD's controls; binding what is already bound changes nothing.
void Level::bindControls() {
  runtime().stage().on(rt::EventType::Release, rt::Handler(this, &Level::releaseCouple));
  auto bind = [this](std::string_view path, void (Level::*fn)(rt::Event&)) {
    if (auto* o = item(path)) {
      o->buttonMode = true;
      o->on(rt::EventType::Press, rt::Handler(this, fn));
    }
  };
  bind("pause_mc", &Level::togglePause);
  bind("pauseBg_mc.pause_btngea", &Level::togglePause);
  bind("mute_mc", &Level::toggleMute);
  bind("home_mc", &Level::openHome);
}

void Level::drawSideCoin() {
  watchState.sideCoin.clear();
  for (int v : randomNumber::generateRandom(1, 2)) watchState.sideCoin.emplace_back(v);
}

void Level::armCouple() {
  if (auto* c = couple()) {
    c->buttonMode = true;
    c->on(rt::EventType::Press, rt::Handler(this, &Level::pressCouple));
  }
}

// ---------------------------------------------------------------- entrance

void Level::entranceMeter() {
  slide(kMeterPlace.item, kSlideSeconds, kMeterPlace.at.x, kMeterPlace.at.y, rt::Ease::QuadOut,
        &Level::entranceLives);
}

void Level::entranceLives() {
  for (int i = 0; i < 3; ++i) {
    const HudPlace& p = kLifePlaces[i];
    slide(p.item, kSlideSeconds, p.at.x, p.at.y, rt::Ease::QuadOut,
          i == 2 ? &Level::entranceButtons : nullptr);
  }
}

void Level::entranceButtons() {
  for (const HudPlace& p : kButtonPlaces)
    slide(p.item, kSlideSeconds, p.at.x, p.at.y, rt::Ease::QuadOut);
  later(kButtonsToWalkMs, &Level::entranceCouple);
}

void Level::entranceCouple() {
  for (const char* half : {"boy", "girl"})
    if (auto* o = item(half)) slide(half, kWalkInSeconds, layout::kCoupleX, o->y, rt::Ease::QuadOut);
  later(kWalkToCoupleMs, &Level::showCoupleAndStartClocks);
}

void Level::placeHudAtOnce() {
  auto put = [this](const HudPlace& p) {
    if (auto* o = item(p.item)) {
      runtime().tweens().killTweensOf(*o);
      o->x = p.at.x;
      o->y = p.at.y;
    }
  };
  put(kMeterPlace);
  for (const HudPlace& p : kLifePlaces) put(p);
  for (const HudPlace& p : kButtonPlaces) put(p);
  later(kStepDelayMs, &Level::showCoupleAndStartClocks);
}

// ---------------------------------------------------------------- the common tail

void Level::showCoupleAndStartClocks() {
  show("char_mc", true);
  show("boy", false);
  show("girl", false);
  startCountdown();
  shell_.startPlayTimer(guarded(&Level::playTimeTick), rt::Guard(lifeToken()));
  clocks.secondsLeft = stageTuning().countdownSeconds;
  flow.phase = StagePhase::Running;
  later(kStepDelayMs, &Level::startWatchers);
}

void Level::startWatchers() {
  show("action_mc", false);
  if (!scene.coinAtStageStart) drawSideCoin();
  watchers_->start();
}

}  // namespace level
