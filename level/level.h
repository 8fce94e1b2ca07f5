// A playable level: one engine for all eight, driven by the level's table and
// its scene's table (levels k and k + 4 share scene k).
//
// The level is a clip built from the symbol "level<N>": frame 1 "play" (every
// stage is played there), frame 2 "try" (a pass-through that sets a stage up
// again), and in scenes 2-4 a third frame that behaves like "try". The stage's
// own items (couple, its walking halves, watchers) exist on "play" only, so a
// pass through "try" rebuilds them at their start frames and places; the HUD
// and the panels persist, and the pass puts the meter and the life icons back.
//
// The engine is split by concern, one file each: stage_start.cpp (the stage
// start, the HUD entrance and the instant placement), kiss_meter.cpp (press,
// meter, lives, failure, retry), clocks.cpp (countdown, play time, time-up),
// completion.cpp (stage and level completion), pause_home.cpp (pause, home
// confirmation, mute), clear_down.cpp (the stage clear-down). State is grouped
// by concern in the small types below; the console's names for it are in
// fields.cpp only. The level reaches the shell through ShellPort and its
// watchers through watch.h.
//
// One-shot steps are tied to the level's life and check, when they run, that
// the level is still the shown, running level (a level that was left does
// nothing more); the steps of a stage start also check that no newer stage
// start or leaving came since, so that a late step never starts clocks or
// watchers twice or binds handlers for a stage that is over.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "art/frames.h"
#include "level/shell_port.h"
#include "level/tables.h"
#include "level/watch.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace level {

// The kiss meter and the lives of the current attempt.
struct MeterAndLives {
  double meterLevel = 0;  // the meter's level, meter frames (shown: round half up, at least 1)
  double livesLost = 0;   // lives lost in this attempt, 0..3
};

// The countdown (the play-time clock's handle is the level's slot on the shell).
struct Clocks {
  double secondsLeft = 0;     // countdown seconds left, s (a bonus when the stage is won)
  rt::TimerId countdown = 0;  // the countdown's repeating timer (0: none)
};

// Where a stage start has got to.
enum class StagePhase {
  SettingUp,  // from the stage start until the couple shows and the clocks start
  Running,    // clocks (and soon watchers) running, until the clear-down
  Ended,      // cleared down: won, lost, timed out, retried or left
};

// The stages of the level and the flow between them.
struct StageFlow {
  int stage = 1;                    // the stage being played, 1..4; 5 once the fourth is complete
  int stagesDonePlusOne = 1;        // completed stages + 1; 5 means the level is complete
  bool failing = false;             // a failure of this attempt is under way (latch)
  bool firstPlayDone = false;       // the "play" frame has started the first stage
  bool entranceStarted = false;     // the animated entrance ran; later stages place the HUD at once
  bool panelScorePending = false;   // the stage-complete panel is to write the stage score
  bool reopenStagePanel = false;    // after the pass through "try", stand and arm the stage panel
  bool reopenFailPanel = false;     // after the pass through "try", stand and arm the fail panel
  bool stagePanelStanding = false;  // the stage panel stands armed; its next button may act
  int failFace = frames::kFailFace;  // the fail panel's frame for the failure under way
  StagePhase phase = StagePhase::SettingUp;  // where the current stage has got to
  unsigned startSerial = 0;         // bumped by every stage start and by leaving the level
};

// Pause and the home confirmation.
struct PauseAndHome {
  bool paused = false;             // the game is paused (the overlay shows)
  bool homeOpen = false;           // the home confirmation is open
  bool homeHeldCountdown = false;  // home stopped a running countdown; "no" restarts it
  bool homeHeldStage = false;      // home held a stage still on; "no" resumes its watchers
  bool leaving = false;            // "yes" was pressed: the level is being left, no stage starts
};

class Level : public rt::Clip, public rt::HasFields, private WatchPort {
 public:
  explicit Level(int number);  // level `number`, 1..8, on its "play" frame
  ~Level() override;

  const int number;         // the level, 1..8
  const LevelTable& table;  // this level's tuning
  const SceneTable& scene;  // the rules of this level's scene

  MeterAndLives meter;     // the current attempt's meter and lives
  Clocks clocks;           // the countdown
  StageFlow flow;          // stages and the flow between them
  PauseAndHome pauseHome;  // pause and the home confirmation
  WatchState watchState;   // shared with the watchers

  // Tuning and onlooker waits of the current stage (stages past 4 read stage 4).
  const StageTuning& stageTuning() const override { return table.stages[stageIndex(flow.stage)]; }
  const OnlookerWaits& onlookerWaits() const { return table.waits[stageIndex(flow.stage)]; }
  WatchPort& watchPort() { return *this; }  // what the watchers may see of the level

  // --- Entry points of other objects.
  // Starts the current stage (first stage: the entrance; later: instant placement).
  void startStage();
  // The stage-complete panel's next button: the next stage, once the panel stands.
  void nextStage(rt::Event& e);
  // The frame the meter shows for its level (round half up, at least 1).
  static int meterFrameFor(double level);

 private:
  // fields.cpp: the console's names for the state above.
  void registerFields();

  // level.cpp: frame scripts and items.
  void playFrame();          // "play": the first stage start, the panels' re-arming, mute
  void tryFrame();           // "try": straight back to "play", the stage counters reset
  void restoreStageItems();  // the meter empty and the three life icons whole again
  // Puts `panel` at its shown place at once and binds `onPress` to its `button`.
  void standPanel(std::string_view panel, std::string_view button,
                  void (Level::*onPress)(rt::Event&));
  rt::Clip* couple() const;     // `char_mc` (null if the art has none)
  rt::Clip* meterClip() const;  // `Loader_Mc`
  rt::DisplayObject* item(std::string_view path) const;  // a placed item by its dotted path
  void show(std::string_view path, bool visible) const;  // sets an item's visibility, if it exists
  // Tweens an item to (x, y) over `seconds`; `then` runs guarded when it arrives
  // (at once when there is no such item).
  void slide(std::string_view path, double seconds, double x, double y, rt::Ease ease,
             void (Level::*then)() = nullptr);
  // The level is shown and is the shell's running level.
  bool live() const;
  // Shows another of the shell's screens, which takes the level off the display.
  void leaveFor(screens::Screen screen);
  // `step`, to run later: only if the level is still live and no stage start
  // or leaving came since (the stage it belongs to is still the current one).
  std::function<void()> guarded(void (Level::*step)());
  // Runs guarded(step) after `ms` milliseconds.
  void later(double ms, void (Level::*step)());

  // stage_start.cpp: the entrance, one step after another, then the common tail.
  void entranceMeter();             // the meter slides in
  void entranceLives();             // the three life icons slide in
  void entranceButtons();           // the buttons and the countdown box slide in
  void entranceCouple();            // the boy and the girl walk in
  void placeHudAtOnce();            // every later stage and retry: the HUD in place at once
  void showCoupleAndStartClocks();  // the couple shows; countdown and play-time clock start
  void startWatchers();             // the watchers' start (and the side coin, by scene)
  void armCouple();                 // the couple takes presses
  void bindControls();              // release, pause, resume, mute and home bound
  void drawSideCoin();              // a new side coin from the random source

  // kiss_meter.cpp
  void pressCouple(rt::Event& e);    // a kiss starts (or, kissing and watched, a life is lost)
  void releaseCouple(rt::Event& e);  // a release anywhere: the kiss stops
  void meterTick(rt::Event& e);      // a tick of kissing: score, meter, the full meter, a catch
  void stopMeter();                  // unbinds the meter's per-tick step
  void loseLife();                   // a catch: one life icon shrinks away; the third fails
  void fail();                       // the fail panel slides in (not while paused)
  void failPanelArrived();           // the pass through "try", the fail panel to be armed
  void retry(rt::Event& e);          // the fail panel's try button: the same stage again

  // clocks.cpp
  void startCountdown();       // (re)starts the countdown's repeating timer
  void countdownTick();        // a second less; at 0 the time-up
  void playTimeTick();         // a second more of the level's play time
  void timeUpBannerArrived();  // the banner holds ...
  void timeUpBannerLeave();    // ... and leaves upwards, then the fail panel

  // completion.cpp
  void stageWon();                 // the flags cleared, the stage advanced
  void stageComplete();            // stages 1-3: the stage panel slides in, an interstitial offered
  void stagePanelArrived();        // the pass through "try", the stage panel to be armed
  void levelComplete();            // stage 4: unlock, save, the shell's panel bounces in
  void levelCompletePanelLeave();  // the shell's panel bounces out ...
  void levelCompletePanelGone();   // ... and the shell shows the level's return screen

  // pause_home.cpp
  void togglePause(rt::Event& e);     // the pause button and the resume button
  void showPauseOverlay(bool shown);  // the overlay, and the banner dimmed with it
  void openHome(rt::Event& e);        // the home button: the confirmation, the stage held
  void confirmHome(rt::Event& e);     // "yes": the stage cleared down, the title 300 ms later
  void declineHome(rt::Event& e);     // "no": the stage taken up again as home found it
  void leaveToTitle();                // the shell shows the title
  void toggleMute(rt::Event& e);      // the level's mute button
  void showMuteState();               // the mute button shows the shell's mute flag

  // clear_down.cpp
  void clearDown();      // ends the stage's running state
  void holdOnlookers();  // the onlookers' steps unbound and their pictures held

  // WatchPort
  WatchState& state() override { return watchState; }
  rt::Clip& clip() override { return *this; }
  const LevelTable& levelRules() const override { return table; }
  const SceneTable& sceneRules() const override { return scene; }
  int stage() const override { return flow.stage; }
  bool onPlayFrame() const override { return currentLabel() == "play"; }
  bool pauseOverlayShown() const override;
  bool paused() const override { return pauseHome.paused; }
  void addField(std::string name, rt::FieldRef ref) override { fields_.add(std::move(name), std::move(ref)); }

  ShellPort shell_;                     // the level's way to the shell
  std::unique_ptr<Watchers> watchers_;  // never null (watchers that do nothing at least)
};

// Registers "level1" ... "level8" and the eight stage-complete panel classes.
void registerLevelClasses(rt::Runtime& runtime);

}  // namespace level
