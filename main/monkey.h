// The monkey: a player that never tires. From one seed it makes an endless
// stream of console lines, each one event, chosen from what the game shows
// at that moment: presses on the items that take them (buttons, the couple,
// the watchers, the panels, the advert's close button, links), presses and
// moves anywhere, releases, holds of any length, waits and single ticks,
// activation and deactivation (alternating, as the platform sends them), the
// interstitial getting ready, and now and then a relaunch. Pause and resume,
// home with yes and no, mute and the links are buttons like the others.
//
// Most of the time it plays like a player who wants to win, so that the run
// reaches every stage: it presses a panel's next or try button when one
// stands, taps a watcher that is looking, and otherwise holds the couple
// until they are caught; the rest of the time it presses anything at all.
//
// It reads the game only through the display tree (what is shown, where,
// what listens to a press, the instance names) and the console's names; the
// events are console lines, so what it did is a script that does it again.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "main/session.h"

namespace game {

class Monkey {
 public:
  explicit Monkey(std::uint64_t seed) : random_(seed) {}

  // The lines that set a run up: every level open (as saved progress, read
  // by a relaunch) and the game's random source on the monkey's seed.
  static std::vector<std::string> setUp(std::uint64_t seed);
  // The next event as one console line.
  std::string next(Session& session);

 private:
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
  bool chance(double p) { return uniform(0, 1) < p; }
  std::string waitLine(bool holding);
  std::string press(Session& session);
  std::string pressOn(Session& session, rt::DisplayObject& item);
  std::string at(const char* verb, Session& session, double x, double y);

  std::mt19937_64 random_;
  bool down_ = false;      // the pointer is held
  bool onCouple_ = false;  // ... on the couple (a kiss)
  bool active_ = true;     // the app is in the foreground
};

}  // namespace game
