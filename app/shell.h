// The shell `main`: the game's outermost clip, built once for the whole run.
//
// Its eight-frame timeline holds every screen (1 preloader, 2 pass-through,
// 3 "start", 4 "Mode_page", 5 "select_page", 6 "select_page1", 7 "gamepage",
// 8 "gameEnds"); each screen's set-up script runs every time the screen is
// shown. The shell holds what every level shares: the running level `bgClip`,
// the per-level score / play-time / timer slots, the play-state flag, the mute
// flags and the progress store, grouped by concern below. Levels reach it
// through their own narrow port (level/shell_port.h); the console reads it by
// the names of its field table (registerFields).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "app/play_time.h"
#include "app/services.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

// Where the game is in its screens, and the level it runs.
struct ScreenFlow {
  int levelToCreate = 1;      // level number (1-8) that the game screen creates
  int lastEasyPick = 0;       // level last picked on the easy select screen (0: none yet)
  int lastDifficultPick = 0;  // level last picked on the difficult select screen (0: none yet)
  std::shared_ptr<rt::Clip> runningLevel;  // the level of the last game screen (an empty clip before)
  bool playTimeStopped = false;  // play-state flag: the play-time clocks count only while false
};

// The player's progress: unlocks, and each level slot's score, play time and
// play-time timer. Slot i is the key suffix i ("" for 0): scores are
// `levelScore`, `levelScore1`, ..., play times `tcount`, `tcount1`, ...
struct Progress {
  static constexpr int kSlots = 8;
  // The largest score or play time a slot holds (2^27 - 1): eight of them
  // still sum exactly into the end screen's int. Loading clamps to it, and so
  // does play, so that what is shown, saved and loaded agree.
  static constexpr double kMaxTotal = 134217727;
  double easyUnlocked = 1;       // easy levels 1..easyUnlocked are open (1-4)
  double difficultUnlocked = 5;  // difficult levels 5..difficultUnlocked are open (5-8)
  platform::Store* store = nullptr;          // the open store "levels"
  std::array<double, kSlots> score{};        // accumulated score per slot
  std::array<int, kSlots> playSeconds{};     // accumulated play time per slot, s
  std::array<rt::TimerId, kSlots> playTimer{};  // running play-time clock per slot (0: none)
  int totalScore = 0;            // end screen: the sum of all scores, whole
  int totalPlaySeconds = 0;      // end screen: the sum of all play times, s
  std::string totalMinutes, totalSeconds;  // end screen: the two parts of the total time

  // What play adds to a slot, each stopping at kMaxTotal.
  void addScore(int slot, double points);
  void addPlaySecond(int slot);
};

// The tune and the mute state (never stored: every launch starts unmuted).
struct Music {
  bool muted = false;       // read by the select screens, the end screen and the levels
  bool titleMuted = false;  // read by the title and activation; every toggle keeps it == muted
  int lastPlayback = 0;     // copies playing after the last start this object made
};

class Shell : public rt::Clip, public rt::HasFields {
 public:
  static constexpr int kSlots = Progress::kSlots;
  static constexpr int kMusicRepeats = 2147483647;

  explicit Shell(Services& services);
  ~Shell() override;

  ScreenFlow flow;
  Progress progress;
  Music music;
  rt::Point stageScale{1, 1};  // the shell's scale, fixed by the first resize
  rt::GlowFilter hoverGlow;     // the highlight of a level button under the pointer
  std::string bannerUnit, interstitialUnit;  // advert unit identifiers (settings)

  // Operations other objects call.
  void interAdFun();
  void dimBanner(bool dimmed);  // the banner dims with a paused level (every screen undims it)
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
