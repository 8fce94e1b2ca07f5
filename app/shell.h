// The shell `main`: the game's outermost clip, built once for the whole run.
//
// Its eight-frame timeline holds every screen, one frame each (the screen
// table, art/screens.h, names them with their frames and labels); each
// screen's set-up script runs every time the screen is shown. The shell
// holds what every level shares: the running level, the player's progress
// (app/progress.h), the play-time clocks, the mute flags and the end
// screen's totals, grouped by concern below. Levels reach it through their
// own narrow port (level/shell_port.h); the console reads it through its
// field table (registerFields), the one place that spells the console's
// names (the stored values go by their keys, named in progress.h).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "app/play_time.h"
#include "app/progress.h"
#include "app/services.h"
#include "art/screens.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace app {

// Where the game is in its screens, and the level it runs.
struct ScreenFlow {
  int levelToCreate = 1;      // level number (1-8) that the game screen creates
  int lastEasyPick = 0;       // level last picked on the easy select screen (0: none yet)
  int lastDifficultPick = 0;  // level last picked on the difficult select screen (0: none yet)
  // The level of the last game screen (an empty clip before the first).
  std::shared_ptr<rt::Clip> runningLevel;

  // The level last picked on `mode`'s select screen (0: none yet).
  int lastPick(Mode mode) const {
    return mode == Mode::Difficult ? lastDifficultPick : lastEasyPick;
  }
};

// The play-time clocks of the level slots, and whether they count.
struct PlayClocks {
  bool stopped = false;  // the play-state flag: the clocks count only while false
  std::array<rt::TimerId, Progress::kSlots> timer{};  // running clock per slot (0: none)
};

// The tune and the mute state (never stored: every launch starts unmuted).
struct Music {
  bool muted = false;       // read by the select screens, the end screen and the levels
  bool titleMuted = false;  // read by the title and activation; always == muted
  int lastPlayback = 0;     // copies playing after the last start this object made

  void setMuted(bool on) { muted = titleMuted = on; }  // every toggle writes both
};

// The end screen's totals of every slot, as it last showed them.
struct EndTotals {
  int score = 0;                 // the sum of all scores, whole points
  int playSeconds = 0;           // the sum of all play times, s
  std::string minutes, seconds;  // the total time's two parts, each at least two digits
};

class Shell : public rt::Clip, public rt::HasFields {
 public:
  static constexpr int kMusicRepeats = 2147483647;  // the tune's repeat count: never ends

  explicit Shell(Services& services);
  ~Shell() override;

  ScreenFlow flow;               // screens and the running level
  Progress progress;             // unlocks, scores and play times, and their store
  PlayClocks playClocks;         // the slots' play-time clocks
  Music music;                   // mute state and the tune
  EndTotals endTotals;           // what the end screen shows
  rt::Point stageScale{1, 1};    // the shell's scale, fixed by the first resize
  rt::GlowFilter hoverGlow;      // the highlight of a level button under the pointer
  std::string bannerUnit;        // advert unit of the banner (a setting)
  std::string interstitialUnit;  // advert unit of the interstitial (a setting)

  // --- Operations the levels call (through level::ShellPort) and the session.
  // Opens the level after the one last picked in `mode` and stores the count.
  void unlockNext(Mode mode);
  // Shows a ready interstitial, or asks the advert client to load one.
  void offerInterstitial();
  void dimBanner(bool dimmed);  // the banner dims with a paused level (every screen undims it)
  void startMusic();            // a new copy of the tune from its beginning
  void stopAllSound();          // every copy of the tune (sound only ever stops all at once)
  Services& services() { return services_; }  // the platform services the shell was given
  void show(screens::Screen screen);            // goes to that screen (its set-up runs)
  bool showing(screens::Screen screen) const;   // that screen is the one shown

 private:
  // Press, pointer and platform handlers bound by the screens and start-up.
  void goToModeChoice(rt::Event& e);          // title's play_btn
  void goToEasySelect(rt::Event& e);          // mode choice's easy
  void goToDifficultSelect(rt::Event& e);     // mode choice's diff
  void startEasyLevel(rt::Event& e);          // an open leve1 ... leve4
  void startDifficultLevel(rt::Event& e);     // an open leve5 ... leve8
  void highlightLevelButton(rt::Event& e);    // pointer over an open level button
  void unhighlightLevelButton(rt::Event& e);  // pointer out of it: back to its rest scale
  void openDeveloperPage(rt::Event& e);       // more_btn, on a whole click
  void showGamesPanel(rt::Event& e);          // moreGames_btn: the panel slides up into view
  void playAgain(rt::Event& e);               // end screen's playagain_btn
  void toggleMute(rt::Event& e);              // the shell screens' mute_mc
  void onActivate(rt::Event& e);              // the application comes back: the tune unless muted
  void onDeactivate(rt::Event& e);            // the application goes away: silence
  void setUpDisplayOnAdded(rt::Event& e);     // display set-up, when it waited for the stage
  void onResize(rt::Event& e);                // the first resize fixes the scale

  void registerFields();  // the console's names (the field table)
  void displaySetUp();    // keep-awake again; the first resize listened to (it fixes the scale)
  // The screen's mute_mc takes presses (toggleMute) and shows `muted`: muted
  // silences all sound; not muted starts the tune if `startsTune`, else it
  // plays on as it was.
  void setUpMuteButton(bool muted, bool startsTune);
  // The item `name` shows the hand cursor and calls `handler` on `type`; it
  // is returned (null when the screen has none).
  rt::DisplayObject* bindButton(std::string_view name, rt::EventType type,
                                void (Shell::*handler)(rt::Event&));
  // Opens the level buttons `first`..`last` whose number is at most `count`.
  void enableLevelButtons(int first, int last, double count, void (Shell::*onPress)(rt::Event&));
  int levelNumberOf(const rt::Event& e) const;  // "leve7" -> 7 (0: not a level button)

  // Each screen's set-up, run every time the screen is shown (the hand-over
  // frame has none: the preloader plays through it).
  void preloaderScreen();
  void titleScreen();
  void modeScreen();
  void easySelectScreen();
  void difficultSelectScreen();
  void gameScreen();
  void endScreen();

  Services& services_;
  bool displaySetUpDone_ = false;  // display set-up ran (it runs once)
  // Scale each level button had when the pointer came over it.
  std::map<const rt::DisplayObject*, std::pair<double, double>> restScale_;
};

// Registers the shell's classes ("main", "PreloaderClass", "hhyhhhncopy_449").
void registerShellClasses(rt::Runtime& runtime, Services& services);

// The running shell (the display root's child named "main"), or null.
Shell* shellOf(rt::Runtime& runtime);

}  // namespace app
