// What a level may ask of the shell, and nothing more: its own slots (score,
// play-time seconds, the play-time timer), the shared play-state and mute
// flags, the music, the unlock step, the save, the interstitial offer and the
// banner's dimming, the shell's level-complete panel and the move to another screen.
//
// The port is a small value: it finds the shell on the display root each time
// it is used, so a level that outlives its shell (a test, a relaunch) asks an
// empty port and nothing happens. Only shell_port.cpp sees the shell itself.
#pragma once

#include <functional>

#include "art/screens.h"
#include "runtime/display_object.h"
#include "runtime/scheduler.h"

namespace rt {
class Runtime;
}

namespace level {

class ShellPort {
 public:
  // `slot`: the level's slot suffix (easy 0, 2, 4, 6; difficult 1, 3, 5, 7).
  ShellPort(rt::Runtime& runtime, int slot, bool difficult)
      : runtime_(&runtime), slot_(slot), difficult_(difficult) {}

  // --- This level's slots.
  double score() const;          // accumulated score of the level's slot
  void addScore(double points);  // adds to it, stopping at the store's cap
  int playSeconds() const;       // accumulated play time of the slot, s
  void addPlaySecond();          // one second more, stopping at the store's cap
  // Starts the play-time clock: `tick` every 1000 ms, the handle kept in the
  // level's timer slot (a clock already there is cancelled first).
  void startPlayTimer(std::function<void()> tick, rt::Guard guard);
  void stopPlayTimer();           // cancels the timer held in the slot
  rt::TimerId playTimer() const;  // the handle in the slot (0: none)

  // --- Shared state.
  bool playTimeStopped() const;  // the play-state flag: play time does not count
  void stopPlayTime();           // sets the play-state flag
  bool muted() const;            // the mute flag read by levels
  void setMuted(bool muted);     // writes both mute flags

  // --- Shared actions.
  void startMusic();            // a new copy of the tune from its beginning
  void stopAllSound();          // every copy of the tune
  void unlockNext();            // opens the next level of this mode, and stores the count
  void save();                  // writes every score and play time to the store
  void offerInterstitial();     // shows a ready interstitial, or asks for one
  void dimBanner(bool dimmed);  // the advert banner dims with the paused level
  void showScreen(screens::Screen screen);        // the shell shows that screen
  rt::DisplayObject* levelCompletePanel() const;  // the shell's panel on the game screen
  // The shell's running level (null when there is no shell or no level yet).
  rt::DisplayObject* runningLevel() const;

 private:
  rt::Runtime* runtime_;  // where the shell is looked up (the display root's "main")
  int slot_;              // the level's slot, 0-7
  bool difficult_;        // the level is of the difficult mode (its unlock count)
};

}  // namespace level
