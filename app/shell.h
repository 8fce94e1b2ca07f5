// The shell `main`: the game's outermost clip, built once for the whole run.
//
// Its eight-frame timeline holds every screen (1 preloader, 2 pass-through,
// 3 "start", 4 "Mode_page", 5 "select_page", 6 "select_page1", 7 "gamepage",
// 8 "gameEnds"); each screen's set-up script runs every time the screen is
// shown. The shell holds what every level shares: the running level `bgClip`,
// the per-level score / play-time / timer slots, the play-state flag, the mute
// flags and the progress store. Levels and the clips inside them reach these
// public members directly.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "app/services.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

class Shell : public rt::Clip, public rt::HasFields {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kMusicRepeats = 2147483647;

  explicit Shell(Services& services);
  ~Shell() override;

  // --- Screen flow and level creation.
  int lev = 1;   // level (1-8) that the game screen creates
  int nos = 0;   // last level picked on the easy select screen
  int nos1 = 0;  // last level picked on the difficult select screen
  std::shared_ptr<rt::Clip> bgClip;  // the running level (an empty clip until the first)
  bool stop_var = false;             // play-state flag: play time counts only while false
  double _scaleFactorX = 1, _scaleFactorY = 1;
  rt::GlowFilter glow;               // the hover highlight
  std::string bannerUnit, interstitialUnit;

  // --- Progress (kept in the store "levels").
  double selectCnt = 1;    // easy levels unlocked: 1..selectCnt
  double selectCnt1 = 5;   // difficult levels unlocked: 5..selectCnt1
  platform::Store* sharedObj = nullptr;
  // Slots by suffix: index 0 is `levelScore`, index i is `levelScore<i>`.
  std::array<double, kSlots> levelScore{};
  std::array<int, kSlots> tcount{};
  std::array<rt::TimerId, kSlots> tid{};
  int tot = 0;       // total score on the end screen
  int time_var = 0;  // total play time on the end screen, seconds
  std::string min1, sec1;

  // --- Music.
  bool mv = false;             // muted (read by select screens, end screen, levels)
  bool pauseSoundVar = false;  // muted (read by the title and activation); always == mv
  int bgchannel = 0;           // the playback this object started last

  // Operations other objects call.
  void interAdFun();
  void inFun();
  void inFun1();
  void incFun();
  void mute_fun(rt::Event& e);
  void startMusic();
  void stopAllSound();
  Services& services() { return services_; }

  // Handlers bound by the screens.
  void playfun(rt::Event& e);
  void playfun1(rt::Event& e);
  void playfun2(rt::Event& e);
  void levelSelectFun(rt::Event& e);
  void levelSelectFun1(rt::Event& e);
  void overFun(rt::Event& e);
  void outFun(rt::Event& e);
  void decorefun(rt::Event& e);
  void playagainfun(rt::Event& e);
  void onActivate(rt::Event& e);
  void onDeactivate(rt::Event& e);
  void initFun2(rt::Event& e);
  void onResize(rt::Event& e);
  void moreGamesFun(rt::Event& e);

  // End-screen time display, "01:15"; minutes are not capped.
  static std::string formatPlayTime(int seconds, std::string* minutes = nullptr,
                                    std::string* secs = nullptr);

 protected:
  void onAdded() override;

 private:
  void registerFields();
  void loadProgress();
  void unlock(double& count, const char* key, int picked, double first, double last);
  void displaySetUp();
  void setUpMuteFromPauseSound();
  void setUpMuteFromMv();
  void bindMute();
  void enableLevelButtons(int first, int last, double count, void (Shell::*onPress)(rt::Event&));
  int levelNumberOf(const rt::Event& e) const;

  void titleScreen();
  void modeScreen();
  void easySelectScreen();
  void difficultSelectScreen();
  void gameScreen();
  void endScreen();

  Services& services_;
  bool displaySetUpDone_ = false;
  // Scale each level button had when the pointer came over it.
  std::map<const rt::DisplayObject*, std::pair<double, double>> restScale_;
};

// Registers the shell's classes ("main", "PreloaderClass", "hhyhhhncopy_449").
void registerShellClasses(rt::Runtime& runtime, Services& services);

// The running shell (the display root's child named "main"), or null.
Shell* shellOf(rt::Runtime& runtime);

}  // namespace app
