#include "app/shell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "art/layout.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/browser.h"
#include "platform/request_log.h"
#include "platform/store.h"
#include "runtime/json.h"
#include "settings.h"

namespace app {

namespace {

constexpr double kCanvasW = layout::kCanvasWidth;
constexpr double kCanvasH = layout::kCanvasHeight;
std::string slotName(const char* base, int slot) {
  return slot == 0 ? std::string(base) : std::string(base) + std::to_string(slot);
}

int toWholeNumber(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
  return static_cast<int>(v);
}

}  // namespace

Shell::Shell(Services& services) : rt::Clip("main"), services_(services) {
  bannerUnit = std::string(settings::kBannerUnit);
  interstitialUnit = std::string(settings::kInterstitialUnit);
  hoverGlow.color = 0xFFFFD23F;
  hoverGlow.blurX = hoverGlow.blurY = 5;
  hoverGlow.strength = 4;
  hoverGlow.quality = 4;
  flow.runningLevel = std::make_shared<rt::Clip>();
  registerFields();

  // 1. The screens' set-up scripts; the shell stays on frame 1 (the preloader).
  setTotalFrames(8);
  addFrameScript(1, [this] { stop(); });
  // A screen comes up bright: the banner's dimming belongs to a paused level.
  const std::pair<int, void (Shell::*)()> screens[] = {
      {3, &Shell::titleScreen},           {4, &Shell::modeScreen}, {5, &Shell::easySelectScreen},
      {6, &Shell::difficultSelectScreen}, {7, &Shell::gameScreen}, {8, &Shell::endScreen}};
  for (auto [frame, screen] : screens)
    addFrameScript(frame, [this, screen = screen] {
      dimBanner(false);
      (this->*screen)();
    });
  // 2. The banner, for the whole run.
  services_.ads.showBanner(bannerUnit, 320, 50, "bottom-center");
  // 3. Display set-up, once the shell is on the display root.
  if (onStage()) {
    displaySetUp();
  } else {
    on(rt::EventType::AddedToStage, rt::Handler(this, &Shell::initFun2));
  }
  // 4. Keep the screen awake.
  platform::keepAwake(services_.log, services_.headless);
  // 5. Saved progress.
  loadProgress();
}

Shell::~Shell() = default;

void Shell::onAdded() { rt::Clip::onAdded(); }

// The console's names for the shell's state.
void Shell::registerFields() {
  auto& f = fields_;
  f.add("lev", &flow.levelToCreate);
  f.add("nos", &flow.lastEasyPick);
  f.add("nos1", &flow.lastDifficultPick);
  f.add("bgClip", rt::JsonGetter([this] {
          const auto& lv = flow.runningLevel;
          return lv && !lv->className.empty() ? rt::jsonString(lv->className) : std::string("null");
        }));
  f.add("stop_var", &flow.playTimeStopped);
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
  f.add("selectCnt", &progress.easyUnlocked);
  f.add("selectCnt1", &progress.difficultUnlocked);
  f.add("tot", &progress.totalScore);
  f.add("time_var", &progress.totalPlaySeconds);
  f.add("min1", &progress.totalMinutes);
  f.add("sec1", &progress.totalSeconds);
  f.add("mv", &music.muted);
  f.add("pauseSoundVar", &music.titleMuted);
  f.add("bgchannel", &music.lastPlayback);
  for (int i = 0; i < kSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    f.add(slotName("levelScore", i), &progress.score[k]);
    f.add(slotName("tcount", i), &progress.playSeconds[k]);
    f.add(slotName("tid", i), &progress.playTimer[k]);
  }
}

// ---------------------------------------------------------------- start-up

void Shell::initFun2(rt::Event&) { displaySetUp(); }

void Shell::displaySetUp() {
  if (displaySetUpDone_) return;
  displaySetUpDone_ = true;
  off(rt::EventType::AddedToStage, rt::Handler(this, &Shell::initFun2));
  platform::keepAwake(services_.log, services_.headless);
  rt::Stage& st = runtime().stage();
  st.alignTopLeft = true;
  st.autoScale = false;
  st.on(rt::EventType::Resize, rt::Handler(this, &Shell::onResize));
}

void Shell::onResize(rt::Event&) {
  rt::Stage& st = runtime().stage();
  st.off(rt::EventType::Resize, rt::Handler(this, &Shell::onResize));
  stageScale.x = st.fullScreenWidth / kCanvasW;
  stageScale.y = st.fullScreenHeight / kCanvasH;
  scaleX = stageScale.x;
  scaleY = stageScale.y;
}

void Shell::loadProgress() {
  progress.store = &services_.store;
  // A value that is present but unusable (not finite, negative, out of its
  // range) must not stop the game: counts are clamped into their mode's range
  // and whole numbers, anything else unusable keeps the key's default.
  auto load = [this](const std::string& key, auto& field, double lo, double hi, bool whole) {
    auto v = progress.store->get(key);
    if (!v || !std::isfinite(*v)) return;
    double x = *v;
    if (whole) x = std::floor(x);
    if (x < lo) {
      if (*v < 0 && lo == 0) return;  // negative score or time: default
      x = lo;
    }
    x = std::min(x, hi);
    field = static_cast<std::remove_reference_t<decltype(field)>>(x);
  };
  load("selectCnt", progress.easyUnlocked, 1, 4, true);
  load("selectCnt1", progress.difficultUnlocked, 5, 8, true);
  for (int i = 0; i < kSlots; ++i) {
    load(slotName("levelScore", i), progress.score[i], 0, Progress::kMaxTotal, false);
    load(slotName("tcount", i), progress.playSeconds[i], 0, Progress::kMaxTotal, true);
  }
}

// ---------------------------------------------------------------- progress

void Progress::addScore(int slot, double points) {
  double& s = score[static_cast<std::size_t>(slot)];
  s = std::min(s + points, kMaxTotal);
}

void Progress::addPlaySecond(int slot) {
  int& t = playSeconds[static_cast<std::size_t>(slot)];
  if (t < kMaxTotal) ++t;
}

// Both modes' unlock: the count of the mode's levels open, stored under `key`,
// within [first, last]; `picked` is the level just completed.
void Shell::unlock(double& count, const char* key, int picked, double first, double last) {
  if (count >= last) return;
  if (auto v = progress.store->get(key); v && std::isfinite(*v))
    count = std::clamp(std::floor(*v), first, last);
  if (count < picked + 1) count = picked + 1;
  progress.store->set(key, count);
  progress.store->flush();
}

void Shell::inFun() { unlock(progress.easyUnlocked, "selectCnt", flow.lastEasyPick, 1, 4); }
void Shell::inFun1() { unlock(progress.difficultUnlocked, "selectCnt1", flow.lastDifficultPick, 5, 8); }

void Shell::incFun() {
  for (int i = 0; i < kSlots; ++i) {
    progress.store->set(slotName("levelScore", i), progress.score[i]);
    progress.store->set(slotName("tcount", i), progress.playSeconds[i]);
  }
  // Written through at once: progress must survive a crash right after.
  progress.store->flush();
}

// ---------------------------------------------------------------- music

void Shell::startMusic() {
  services_.audio.play("bgSound", 0, kMusicRepeats);
  music.lastPlayback = services_.audio.copies();
}

void Shell::stopAllSound() { services_.audio.stopAll(); }

void Shell::bindMute() {
  if (auto* m = childAs<rt::Clip>("mute_mc")) {
    m->buttonMode = true;
    m->on(rt::EventType::Press, rt::Handler(this, &Shell::mute_fun));
  }
}

void Shell::setUpMuteFromPauseSound() {
  bindMute();
  auto* m = childAs<rt::Clip>("mute_mc");
  if (!music.titleMuted) {
    if (m) m->gotoAndStop(1);
    startMusic();
  } else {
    stopAllSound();
    if (m) m->gotoAndStop(2);
  }
}

void Shell::setUpMuteFromMv() {
  bindMute();
  auto* m = childAs<rt::Clip>("mute_mc");
  if (!music.muted) {
    if (m) m->gotoAndStop(1);
  } else {
    stopAllSound();
    if (m) m->gotoAndStop(2);
  }
}

void Shell::mute_fun(rt::Event& e) {
  auto* m = dynamic_cast<rt::Clip*>(e.currentTarget);
  if (!m) return;
  if (m->currentFrame() == 1 && !music.muted) {
    music.titleMuted = true;
    stopAllSound();
    m->gotoAndStop(2);
    music.muted = true;
  } else if (m->currentFrame() == 2 && music.muted) {
    music.titleMuted = false;
    startMusic();
    m->gotoAndStop(1);
    music.muted = false;
  }
}

void Shell::onActivate(rt::Event&) {
  if (!music.titleMuted) startMusic();
}

void Shell::onDeactivate(rt::Event&) { stopAllSound(); }

// ---------------------------------------------------------------- screens

void Shell::titleScreen() {
  stop();
  if (auto* b = find("play_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, &Shell::playfun));
  }
  setUpMuteFromPauseSound();
  rt::Stage& st = runtime().stage();
  st.on(rt::EventType::Activate, rt::Handler(this, &Shell::onActivate));
  st.on(rt::EventType::Deactivate, rt::Handler(this, &Shell::onDeactivate));
  if (auto* b = find("more_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Click, rt::Handler(this, &Shell::decorefun));
  }
  // The more-games panel rests below the canvas until its control is pressed.
  if (auto* b = find("moreGames_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, &Shell::moreGamesFun));
  }
}

void Shell::moreGamesFun(rt::Event&) {
  if (auto* panel = find("gamesPanel_mc")) {
    rt::TweenVars v;
    v.y = layout::kGamesPanelShown.y;
    runtime().tweens().to(*panel, 0.7, std::move(v));
  }
}

void Shell::modeScreen() {
  stop();
  for (auto [name, fn] : {std::pair{"easy", &Shell::playfun1}, std::pair{"diff", &Shell::playfun2}}) {
    rt::DisplayObject* b = find(name);
    if (!b) continue;
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, fn));
    // Endless pulse: +0.06 over 0.5 s, hold 0.2 s, back over 0.5 s, hold 0.2 s.
    rt::TweenVars v;
    v.scaleX = b->scaleX + 0.06;
    v.scaleY = b->scaleY + 0.06;
    v.yoyoForever = true;
    v.repeatDelay = 0.2;
    runtime().tweens().to(*b, 0.5, std::move(v));
  }
}

void Shell::enableLevelButtons(int first, int last, double count,
                               void (Shell::*onPress)(rt::Event&)) {
  restScale_.clear();
  for (int n = first; n <= last; ++n) {
    auto* b = childAs<rt::Clip>("leve" + std::to_string(n));
    if (!b || n > count) continue;
    b->gotoAndStop(2);
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, onPress));
    b->on(rt::EventType::Over, rt::Handler(this, &Shell::overFun));
    b->on(rt::EventType::Out, rt::Handler(this, &Shell::outFun));
  }
}

void Shell::easySelectScreen() {
  stop();
  flow.playTimeStopped = false;
  setUpMuteFromMv();
  enableLevelButtons(1, 4, progress.easyUnlocked, &Shell::levelSelectFun);
}

void Shell::difficultSelectScreen() {
  stop();
  flow.playTimeStopped = false;
  setUpMuteFromMv();
  enableLevelButtons(5, 8, progress.difficultUnlocked, &Shell::levelSelectFun1);
}

int Shell::levelNumberOf(const rt::Event& e) const {
  const std::string& n = e.currentTarget->name;
  if (n.size() <= 4) return 0;
  int v = 0;
  for (char c : n.substr(4)) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

void Shell::levelSelectFun(rt::Event& e) {
  flow.lastEasyPick = levelNumberOf(e);
  flow.levelToCreate = flow.lastEasyPick;
  gotoAndStop("gamepage");
}

void Shell::levelSelectFun1(rt::Event& e) {
  flow.lastDifficultPick = levelNumberOf(e);
  flow.levelToCreate = flow.lastDifficultPick;
  gotoAndStop("gamepage");
}

void Shell::overFun(rt::Event& e) {
  rt::DisplayObject* b = e.currentTarget;
  restScale_.try_emplace(b, b->scaleX, b->scaleY);
  b->filters = {hoverGlow};
  b->scaleX += 0.1;
  b->scaleY = b->scaleX + 0.1;
}

void Shell::outFun(rt::Event& e) {
  rt::DisplayObject* b = e.currentTarget;
  b->filters.clear();
  auto it = restScale_.find(b);
  if (it != restScale_.end()) {
    b->scaleX = it->second.first;
    b->scaleY = it->second.second;
    restScale_.erase(it);
  }
}

void Shell::gameScreen() {
  stop();
  std::shared_ptr<rt::Clip> level = runtime().create("level" + std::to_string(flow.levelToCreate));
  if (!level) return;  // the level buttons only make 1..8, which always exist
  flow.runningLevel = level;      // before any of the level's scripts run
  if (auto* cont = find("cont_mc")) cont->addChild(level);
}

void Shell::endScreen() {
  stop();
  setUpMuteFromMv();
  flow.playTimeStopped = true;
  double sum = 0;
  for (double s : progress.score) sum += s;
  progress.totalScore = toWholeNumber(sum);
  if (auto* t = childAs<rt::TextField>("endscore_txt")) t->text = std::to_string(progress.totalScore);
  incFun();
  if (auto* b = find("playagain_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Press, rt::Handler(this, &Shell::playagainfun));
  }
  long long total = 0;
  for (int t : progress.playSeconds) total += t;
  progress.totalPlaySeconds = toWholeNumber(double(total));
  std::string shown = formatPlayTime(progress.totalPlaySeconds, &progress.totalMinutes, &progress.totalSeconds);
  if (auto* t = childAs<rt::TextField>("score_txt1")) t->text = shown;
  if (auto* b = find("more_btn")) {
    b->buttonMode = true;
    b->on(rt::EventType::Click, rt::Handler(this, &Shell::decorefun));
  }
  rt::Stage& st = runtime().stage();
  st.off(rt::EventType::Activate, rt::Handler(this, &Shell::onActivate));
  st.off(rt::EventType::Deactivate, rt::Handler(this, &Shell::onDeactivate));
}

// ---------------------------------------------------------------- handlers

void Shell::playfun(rt::Event&) { gotoAndStop("Mode_page"); }
void Shell::playfun1(rt::Event&) { gotoAndStop("select_page"); }
void Shell::playfun2(rt::Event&) { gotoAndStop("select_page1"); }

void Shell::decorefun(rt::Event&) { services_.browser.open(std::string(settings::kDeveloperUrl)); }

void Shell::playagainfun(rt::Event&) {
  flow.levelToCreate = 1;
  stopAllSound();
  for (int i = 0; i < 4; ++i) runtime().clock().cancel(progress.playTimer[i]);
  gotoAndStop("start");
}

void Shell::dimBanner(bool dimmed) { services_.ads.dimBanner(dimmed); }

void Shell::interAdFun() {
  if (services_.ads.isInterstitialReady()) {
    services_.ads.showInterstitial();
  } else {
    services_.ads.loadInterstitial(interstitialUnit);
  }
}

Shell* shellOf(rt::Runtime& runtime) {
  return dynamic_cast<Shell*>(runtime.stage().child("main"));
}

}  // namespace app
