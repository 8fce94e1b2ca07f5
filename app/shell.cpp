/*
 * Drives the game from screen to screen. The constructor ties set-up methods to frames, so going
 * to a frame through show runs its method, which finds the screen's items by name and binds their
 * handlers; those handlers in turn change the shared state and call show again. A level pick
 * passes through flow: the select screen's handler records the number, and gameScreen builds the
 * clip from it. Scores and play times gathered in progress are summed and saved on the end screen.
 */
#include "app/shell.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "app/games_panel.h"
#include "art/layout.h"
#include "platform/services/ads.h"
#include "platform/services/browser.h"
#include "platform/services/request_log.h"
#include "platform/sound/audio.h"
#include "runtime/json.h"
#include "settings.h"

namespace app {

namespace {

// `v` as an int: the fraction dropped, held within int's range, 0 if not finite.
int toWholeNumber(double v) {
  // This test comes before the clamp because clamping does not remove NaN, and converting a NaN or
  // out-of-range double to int is undefined.
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
  return static_cast<int>(v);
}

}  // namespace

Shell::Shell(Services& services) : rt::Clip(std::string(screens::kSymbol)), services_(services) {
  bannerUnit = std::string(settings::kBannerUnit);
  interstitialUnit = std::string(settings::kInterstitialUnit);
  hoverGlow.color = 0xFFFFD23F;
  hoverGlow.blurX = hoverGlow.blurY = 5;
  hoverGlow.strength = 4;
  hoverGlow.quality = 4;
  flow.runningLevel = std::make_shared<rt::Clip>();
  registerFields();

  // 1. The screens' set-up scripts, one row per screen; the shell stays on
  // the preloader. A screen comes up bright: the banner's dimming belongs to
  // a paused level.
  using enum screens::Screen;
  const std::pair<screens::Screen, void (Shell::*)()> setUps[] = {
      {Preloader, &Shell::preloaderScreen},
      {HandOver, nullptr},
      {Title, &Shell::titleScreen},
      {ModeChoice, &Shell::modeScreen},
      {EasySelect, &Shell::easySelectScreen},
      {DifficultSelect, &Shell::difficultSelectScreen},
      {Game, &Shell::gameScreen},
      {End, &Shell::endScreen}};
  static_assert(std::size(setUps) == screens::kCount);
  setTotalFrames(screens::kCount);
  for (auto [screen, setUp] : setUps)
    if (setUp)
      addFrameScript(screens::frameOf(screen), [this, setUp = setUp] {
        dimBanner(false);
        (this->*setUp)();
      });
  // 2. The banner, for the whole run.
  services_.ads.showBanner(bannerUnit, 320, 50, "bottom-center");
  // 3. Display set-up, once the shell is on the display root.
  if (onStage()) {
    displaySetUp();
  } else {
    // The resize listener needs the stage, so set-up waits for this event when the shell is built
    // off the stage.
    on(rt::EventType::AddedToStage, rt::Handler(this, &Shell::setUpDisplayOnAdded));
  }
  // 4. Keep the screen awake.
  platform::keepAwake(services_.log, services_.headless);
  // 5. Saved progress.
  progress.load(services_.store);
}

Shell::~Shell() = default;

// The console's names for the shell's state. The stored values go by their
// store keys (Progress names them); the rest are spelled here.
void Shell::registerFields() {
  auto& f = fields_;
  f.add("lev", &flow.levelToCreate);
  f.add("nos", &flow.lastEasyPick);
  f.add("nos1", &flow.lastDifficultPick);
  f.add("bgClip", rt::JsonGetter([this] {
          const auto& lv = flow.runningLevel;
          return lv && !lv->className.empty() ? rt::jsonString(lv->className) : std::string("null");
        }));
  f.add("stop_var", &playClocks.stopped);
  f.add("_scaleFactorX", &stageScale.x);
  f.add("_scaleFactorY", &stageScale.y);
  f.add("glow", rt::JsonGetter([this] {
          return "{\"blurX\":" + rt::jsonNumber(hoverGlow.blurX) +
                 ",\"blurY\":" + rt::jsonNumber(hoverGlow.blurY) +
                 ",\"strength\":" + rt::jsonNumber(hoverGlow.strength) +
                 ",\"quality\":" + rt::jsonNumber(hoverGlow.quality) + "}";
        }));
  f.add("bannerUnit", &bannerUnit);
  f.add("interstitialUnit", &interstitialUnit);
  f.add(std::string(Progress::kEasyUnlockedKey), &progress.easyUnlocked);
  f.add(std::string(Progress::kDifficultUnlockedKey), &progress.difficultUnlocked);
  f.add("tot", &endTotals.score);
  f.add("time_var", &endTotals.playSeconds);
  f.add("min1", &endTotals.minutes);
  f.add("sec1", &endTotals.seconds);
  f.add("mv", &music.muted);
  f.add("pauseSoundVar", &music.titleMuted);
  f.add("bgchannel", &music.lastPlayback);
  for (int i = 0; i < Progress::kSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    f.add(Progress::slotKey(Progress::kScoreKey, i), &progress.score[k]);
    f.add(Progress::slotKey(Progress::kPlaySecondsKey, i), &progress.playSeconds[k]);
    f.add(Progress::slotKey("tid", i), &playClocks.timer[k]);
  }
}

// ---------------------------------------------------------------- start-up

void Shell::setUpDisplayOnAdded(rt::Event&) { displaySetUp(); }

void Shell::displaySetUp() {
  // Reached from the constructor or from the added-to-stage event; the flag keeps a second call
  // from binding the resize handler again.
  if (displaySetUpDone_) return;
  displaySetUpDone_ = true;
  off(rt::EventType::AddedToStage, rt::Handler(this, &Shell::setUpDisplayOnAdded));
  platform::keepAwake(services_.log, services_.headless);
  runtime().stage().on(rt::EventType::Resize, rt::Handler(this, &Shell::onResize));
}

void Shell::onResize(rt::Event&) {
  rt::Stage& stage = runtime().stage();
  // Dropping the handler makes this a one-time fit: later resizes leave the scale alone. A
  // full-screen width of twice the canvas width gives x a scale of 2; the height is fitted
  // separately, so proportions can change.
  stage.off(rt::EventType::Resize, rt::Handler(this, &Shell::onResize));
  stageScale.x = stage.fullScreenWidth / layout::kCanvasWidth;
  stageScale.y = stage.fullScreenHeight / layout::kCanvasHeight;
  scaleX = stageScale.x;
  scaleY = stageScale.y;
}

// ---------------------------------------------------------------- progress

void Shell::unlockNext(Mode mode) { progress.unlockNext(mode, flow.lastPick(mode)); }

// ---------------------------------------------------------------- music

void Shell::startMusic() {
  services_.audio.play("bgSound", 0, kMusicRepeats);
  music.lastPlayback = services_.audio.copies();
}

void Shell::stopAllSound() { services_.audio.stopAll(); }

void Shell::setUpMuteButton(bool muted, bool startsTune) {
  auto* button = childAs<rt::Clip>("mute_mc");
  if (button) {
    button->buttonMode = true;
    button->on(rt::EventType::Press, rt::Handler(this, &Shell::toggleMute));
  }
  // Frame 1 of the button stands for unmuted and frame 2 for muted; toggleMute later reads the
  // frame, so it has to match the flag passed here. The sound part runs even when the screen has
  // no button.
  if (!muted) {
    if (button) button->gotoAndStop(1);
    if (startsTune) startMusic();
  } else {
    stopAllSound();
    if (button) button->gotoAndStop(2);
  }
}

void Shell::toggleMute(rt::Event& e) {
  auto* button = dynamic_cast<rt::Clip*>(e.currentTarget);
  if (!button) return;
  // The frame and the flag must agree before anything changes. If they differ, as with a button on
  // frame 1 while muted is true, the press does nothing.
  if (button->currentFrame() == 1 && !music.muted) {
    music.setMuted(true);
    stopAllSound();
    button->gotoAndStop(2);
  } else if (button->currentFrame() == 2 && music.muted) {
    music.setMuted(false);
    startMusic();
    button->gotoAndStop(1);
  }
}

void Shell::onActivate(rt::Event&) {
  // The tune restarts from its beginning, as onDeactivate stopped every copy instead of pausing
  // it.
  if (!music.titleMuted) startMusic();
}

void Shell::onDeactivate(rt::Event&) { stopAllSound(); }

// ---------------------------------------------------------------- screens

void Shell::show(screens::Screen screen) { gotoAndStop(screens::frameOf(screen)); }

bool Shell::showing(screens::Screen screen) const {
  return currentFrame() == screens::frameOf(screen);
}

void Shell::preloaderScreen() { stop(); }

rt::DisplayObject* Shell::bindButton(std::string_view name, rt::EventType type,
                                     void (Shell::*handler)(rt::Event&)) {
  rt::DisplayObject* button = find(name);
  if (button) {
    button->buttonMode = true;
    button->on(type, rt::Handler(this, handler));
  }
  return button;
}

void Shell::titleScreen() {
  stop();
  bindButton("play_btn", rt::EventType::Press, &Shell::goToModeChoice);
  setUpMuteButton(music.titleMuted, true);  // the one screen that starts the tune
  rt::Stage& stage = runtime().stage();
  // Bound here and removed in endScreen, so leaving and returning to the application affects the
  // tune on the screens in between as well.
  stage.on(rt::EventType::Activate, rt::Handler(this, &Shell::onActivate));
  stage.on(rt::EventType::Deactivate, rt::Handler(this, &Shell::onDeactivate));
  bindButton("more_btn", rt::EventType::Click, &Shell::openDeveloperPage);
  // The more-games panel rests below the canvas until its control is pressed.
  bindButton("moreGames_btn", rt::EventType::Press, &Shell::showGamesPanel);
}

void Shell::showGamesPanel(rt::Event&) {
  if (auto* panel = find("gamesPanel_mc")) {
    rt::TweenVars v;
    v.y = layout::kGamesPanelShown.y;
    runtime().tweens().to(*panel, GamesPanel::kSlideSeconds, std::move(v));
  }
}

void Shell::modeScreen() {
  stop();
  for (auto [name, onPress] : {std::pair{"easy", &Shell::goToEasySelect},
                               std::pair{"diff", &Shell::goToDifficultSelect}}) {
    rt::DisplayObject* button = bindButton(name, rt::EventType::Press, onPress);
    if (!button) continue;
    // Endless pulse: +0.06 over 0.5 s, hold 0.2 s, back over 0.5 s, hold 0.2 s.
    rt::TweenVars v;
    // Tween targets are absolute, so the growth is added to the button's own scale: 1 becomes 1.06
    // and 0.9 becomes 0.96.
    v.scaleX = button->scaleX + 0.06;
    v.scaleY = button->scaleY + 0.06;
    v.yoyoForever = true;
    v.repeatDelay = 0.2;
    runtime().tweens().to(*button, 0.5, std::move(v));
  }
}

void Shell::enableLevelButtons(int first, int last, double count,
                               void (Shell::*onPress)(rt::Event&)) {
  // Pressing a hovered button can leave the screen before its Out event, so its entry may outlive
  // the visit; clearing keeps an old rest scale from being reused.
  restScale_.clear();
  for (int level = first; level <= last; ++level) {
    auto* button = childAs<rt::Clip>("leve" + std::to_string(level));
    // With first 5, last 8 and a count of 6, leve5 and leve6 open, while leve7 and leve8 keep
    // their frame and get no handlers.
    if (!button || level > count) continue;
    button->gotoAndStop(2);
    button->buttonMode = true;
    button->on(rt::EventType::Press, rt::Handler(this, onPress));
    button->on(rt::EventType::Over, rt::Handler(this, &Shell::highlightLevelButton));
    button->on(rt::EventType::Out, rt::Handler(this, &Shell::unhighlightLevelButton));
  }
}

void Shell::easySelectScreen() {
  stop();
  playClocks.stopped = false;
  setUpMuteButton(music.muted, false);
  enableLevelButtons(1, 4, progress.easyUnlocked, &Shell::startEasyLevel);
}

void Shell::difficultSelectScreen() {
  stop();
  playClocks.stopped = false;
  setUpMuteButton(music.muted, false);
  enableLevelButtons(5, 8, progress.difficultUnlocked, &Shell::startDifficultLevel);
}

int Shell::levelNumberOf(const rt::Event& e) const {
  const std::string& name = e.currentTarget->name;  // "leve" and the number
  if (name.size() <= 4) return 0;
  // Digits are built up from left to right: leve12 gives 1, then 1 * 10 + 2 = 12. A name such as
  // level7 gives 0, because its fifth character is not a digit.
  int number = 0;
  for (char c : name.substr(4)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

void Shell::startEasyLevel(rt::Event& e) {
  // The pick is kept apart from levelToCreate because unlockNext works from the last pick of its
  // own mode. Both are set before show, since gameScreen reads levelToCreate to build the level.
  flow.lastEasyPick = levelNumberOf(e);
  flow.levelToCreate = flow.lastEasyPick;
  show(screens::Screen::Game);
}

void Shell::startDifficultLevel(rt::Event& e) {
  flow.lastDifficultPick = levelNumberOf(e);
  flow.levelToCreate = flow.lastDifficultPick;
  show(screens::Screen::Game);
}

void Shell::highlightLevelButton(rt::Event& e) {
  rt::DisplayObject* button = e.currentTarget;
  // try_emplace keeps an existing entry, so a repeated Over without an Out in between cannot
  // record the enlarged scale as the rest scale.
  restScale_.try_emplace(button, button->scaleX, button->scaleY);
  button->filters = {hoverGlow};
  button->scaleX += 0.1;
  // Height is taken from the width just enlarged: from 1 by 1 the button goes to 1.1 by 1.2.
  button->scaleY = button->scaleX + 0.1;
}

void Shell::unhighlightLevelButton(rt::Event& e) {
  rt::DisplayObject* button = e.currentTarget;
  button->filters.clear();
  // Subtracting 0.1 from each side would not bring the height back, as highlightLevelButton
  // derived it from the width, so the saved pair is restored. Without an entry the scale is left
  // alone.
  auto it = restScale_.find(button);
  if (it != restScale_.end()) {
    button->scaleX = it->second.first;
    button->scaleY = it->second.second;
    restScale_.erase(it);
  }
}

void Shell::gameScreen() {
  stop();
  // The class name is joined from the number, so 3 creates level3; flow then shares ownership of
  // the clip until the next level replaces it.
  std::shared_ptr<rt::Clip> level = runtime().create("level" + std::to_string(flow.levelToCreate));
  if (!level) return;         // the level buttons only make 1..8, which always exist
  flow.runningLevel = level;  // before any of the level's scripts run
  if (auto* container = find("cont_mc")) container->addChild(level);
}

void Shell::endScreen() {
  stop();
  setUpMuteButton(music.muted, false);
  playClocks.stopped = true;
  double sum = 0;
  for (double s : progress.score) sum += s;
  // The fraction is dropped after adding, not per slot: scores of 10.5 and 10.5 show as 21.
  endTotals.score = toWholeNumber(sum);
  if (auto* t = childAs<rt::TextField>("endscore_txt")) t->text = std::to_string(endTotals.score);
  progress.save();
  bindButton("playagain_btn", rt::EventType::Press, &Shell::playAgain);
  long long total = 0;
  for (int t : progress.playSeconds) total += t;
  endTotals.playSeconds = toWholeNumber(double(total));
  // Fills the two parts and returns the joined text: 3725 seconds gives 62 and 05, shown as 62:05.
  std::string shown = formatPlayTime(endTotals.playSeconds, &endTotals.minutes, &endTotals.seconds);
  if (auto* t = childAs<rt::TextField>("score_txt1")) t->text = shown;
  bindButton("more_btn", rt::EventType::Click, &Shell::openDeveloperPage);
  rt::Stage& stage = runtime().stage();
  // Undoes the title's bindings; playAgain returns there, and titleScreen then adds them afresh.
  stage.off(rt::EventType::Activate, rt::Handler(this, &Shell::onActivate));
  stage.off(rt::EventType::Deactivate, rt::Handler(this, &Shell::onDeactivate));
}

// ---------------------------------------------------------------- handlers

void Shell::goToModeChoice(rt::Event&) { show(screens::Screen::ModeChoice); }
void Shell::goToEasySelect(rt::Event&) { show(screens::Screen::EasySelect); }
void Shell::goToDifficultSelect(rt::Event&) { show(screens::Screen::DifficultSelect); }

void Shell::openDeveloperPage(rt::Event&) {
  services_.browser.open(std::string(settings::kDeveloperUrl));
}

// Scores, play times and unlocks stay; the clocks of the first four slots stop.
void Shell::playAgain(rt::Event&) {
  flow.levelToCreate = 1;
  // Showing the title starts a new copy when not muted, so copies still playing are stopped first
  // to keep two from sounding together.
  stopAllSound();
  for (std::size_t i = 0; i < 4; ++i) runtime().clock().cancel(playClocks.timer[i]);
  show(screens::Screen::Title);
}

void Shell::dimBanner(bool dimmed) { services_.ads.dimBanner(dimmed); }

void Shell::offerInterstitial() {
  // One call either shows or loads, not both: when nothing is ready it only requests an advert,
  // and a later call can show it.
  if (services_.ads.isInterstitialReady()) {
    services_.ads.showInterstitial();
  } else {
    services_.ads.loadInterstitial(interstitialUnit);
  }
}

Shell* shellOf(rt::Runtime& runtime) {
  return dynamic_cast<Shell*>(runtime.stage().child(screens::kSymbol));
}

}  // namespace app
