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

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/shell_port.h"
#include "level/tables.h"
#include "level/watch.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace level {

// The kiss meter and the lives of the current attempt.
struct MeterAndLives {
  double meterLevel = 0;  // the meter's level in meter frames (shown: round half up, at least 1)
  double livesLost = 0;   // lives lost in this attempt, 0..3
};

// The countdown (the play-time clock's handle is the level's slot on the shell).
struct Clocks {
  double secondsLeft = 0;     // countdown seconds left; shown as a bonus when the stage is won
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
  int stage = 1;             // the stage being played, 1..4; 5 once the fourth is complete
  int stagesDonePlusOne = 1;  // completed stages + 1; 5 means the level is complete
  bool failing = false;       // a failure of this attempt is under way (latch)
  bool firstPlayDone = false;       // the "play" frame has started the first stage
  bool entranceStarted = false;     // the animated entrance ran; later stages place the HUD at once
  bool panelScorePending = false;   // the stage-complete panel is to write the stage score
  bool reopenStagePanel = false;    // after the pass through "try", stand and arm the stage panel
  bool reopenFailPanel = false;     // after the pass through "try", stand and arm the fail panel
  bool stagePanelStanding = false;  // the stage panel stands armed; its next button may act
  int failFace = 1;                 // fail panel frame of the failure under way (2: scene-1 time-up)
  StagePhase phase = StagePhase::SettingUp;  // where the current stage has got to
  unsigned startSerial = 0;         // bumped by every stage start and by leaving the level
};

// Pause and the home confirmation.
struct PauseAndHome {
  bool paused = false;          // the game is paused (the overlay shows)
  bool homeOpen = false;        // the home confirmation is open
  bool homeHeldCountdown = false;  // home stopped a running countdown; "no" restarts it
  bool homeHeldStage = false;   // home held a stage that had not ended; "no" resumes its watchers
  bool leaving = false;         // "yes" was pressed: the level is being left
};

// The level's tuning tables as filled by the first stage start (indexed by
// stage, with an empty entry 0; sequences from 0). They never change after.
struct TuningTables {
  std::vector<std::optional<StageRow>> levelArray;  // stage tuning, by stage
  std::vector<std::optional<WaitRow>> gameDetails;  // onlooker entry delays, by stage
  std::vector<std::optional<double>> charturnArray, charturnArray1;  // right, left turn points
  std::vector<int> rightCharArray1, rightCharArray2, rightCharArray3;  // scene 1 orders
  std::vector<int> leftCharArray1, leftCharArray2, leftCharArray3;    // (by stage 2, 3, 4)
};

class Level : public rt::Clip, public rt::HasFields, private WatchPort {
 public:
  explicit Level(int number);
  ~Level() override;

  const int number;         // 1..8
  const LevelTable& table;  // this level's tuning
  const SceneTable& scene;  // this level's scene rules

  MeterAndLives meter;     // the current attempt's meter and lives
  Clocks clocks;           // the countdown
  StageFlow flow;          // stages and the flow between them
  PauseAndHome pauseHome;  // pause and the home confirmation
  WatchState watchState;   // shared with the watchers
  TuningTables tuning;     // filled at the first stage start

  // Fills the tuning tables; filling them again changes nothing.
  void fillTables();
  // Tuning of the current stage (stages past 4 read stage 4).
  const StageRow& stageRow() const override;
  const WaitRow& waitRow() const;
  ShellPort& shell() { return shell_; }
  WatchPort& watchPort() { return *this; }

  // --- Entry points of other objects.
  // Starts the current stage (first stage: the entrance; later: instant placement).
  void startStage();
  // The stage-complete panel's next button.
  void nextStage(rt::Event& e);
  // The frame the meter shows for its level (round half up, at least 1).
  static int meterFrameFor(double level);

 private:
  friend class StagePanel;
  // fields.cpp
  void registerFields();
  // level.cpp: frame scripts and items.
  void playFrame();
  void tryFrame();
  void restoreStageItems();
  void standPanel(std::string_view panel, std::string_view button,
                  void (Level::*onPress)(rt::Event&));
  rt::Clip* couple() const;
  rt::Clip* meterClip() const;
  rt::DisplayObject* item(std::string_view path) const;
  void show(std::string_view path, bool visible) const;
  void slide(std::string_view path, double seconds, double x, double y, rt::Ease ease,
             void (Level::*then)() = nullptr);
  // The level is shown and is the shell's running level.
  bool live() const;
  // Shows another of the shell's screens, which takes the level off the display.
  void leaveFor(std::string_view screen);
  // `step`, to run later: only if the level is still live and no stage start
  // or leaving came since (the stage it belongs to is still the current one).
  std::function<void()> guarded(void (Level::*step)());
  // Runs guarded(step) after `ms` milliseconds.
  void later(double ms, void (Level::*step)());

  // stage_start.cpp
  void entranceMeter();
  void entranceLives();
  void entranceButtons();
  void entranceCouple();
  void placeHudAtOnce();
  void showCoupleAndStartClocks();
  void startWatchers();
  void armCouple();
  void bindControls();
  void drawSideCoin();

  // kiss_meter.cpp
  void pressCouple(rt::Event& e);
  void releaseCouple(rt::Event& e);
  void meterTick(rt::Event& e);
  void stopMeter();
  void loseLife();
  void fail();
  void failPanelArrived();
  void retry(rt::Event& e);

  // clocks.cpp
  void startCountdown();
  void countdownTick();
  void playTimeTick();
  void timeUpBannerArrived();
  void timeUpBannerLeave();

  // completion.cpp
  void stageWon();
  void stageComplete();
  void stagePanelArrived();
  void levelComplete();
  void levelCompletePanelLeave();
  void levelCompletePanelGone();

  // pause_home.cpp
  void togglePause(rt::Event& e);
  void openHome(rt::Event& e);
  void confirmHome(rt::Event& e);
  void declineHome(rt::Event& e);
  void leaveToTitle();
  void toggleMute(rt::Event& e);
  void showMuteState();

  // clear_down.cpp
  void clearDown();
  void holdOnlookers();

  // WatchPort
  WatchState& watch() override { return watchState; }
  rt::Clip& clip() override { return *this; }
  const LevelTable& levelRules() const override { return table; }
  const SceneTable& sceneRules() const override { return scene; }
  int stage() const override { return flow.stage; }
  bool onPlayFrame() const override { return currentLabel() == "play"; }
  bool pauseOverlayShown() const override;
  bool paused() const override { return pauseHome.paused; }
  void addField(std::string name, rt::FieldRef ref) override { fields_.add(std::move(name), std::move(ref)); }

  ShellPort shell_;                    // the level's way to the shell
  std::unique_ptr<Watchers> watchers_;  // never null (watchers that do nothing at least)
};

// Registers "level1" ... "level8" and the eight stage-complete panel classes.
void registerLevelClasses(rt::Runtime& runtime);

}  // namespace level
