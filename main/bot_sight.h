// What a player sees of the game at one moment, read from the display tree
// and nothing else: which screen shows, which items are visible where, and
// which frame label each watcher shows. It is the autoplay bot's only input.
//
// It reads, through the console's names (main/console_names.h): the shell's
// screen label and its level badges' frames; the interstitial's visibility;
// in the running level the couple's frame label, the meter's frame, the life
// icons' sizes, the input blocker, the places of the panels, each onlooker's frame label, its small
// "!" (`alert_mc`) and where its tap area stands, the edge markers, each
// peeker's frame label and the indicator's frame label and place. Never a
// field: not the catch flags, the look flags, the stage, the tuning or a timer.
#pragma once

#include <array>
#include <cstdint>

#include "art/screens.h"
#include "main/session.h"
#include "runtime/time.h"

namespace game {

// The shell's screens (art/screens.h), seen by the shell's frame label.
using screens::Screen;

// An onlooker's frame, by its label ("walk", "turn", "look", "away" and the
// held frames "held", "heldWalk", "heldAway").
enum class Walker : std::uint8_t { Absent, Walk, Turn, Look, Away, Held };
// A peeker's frame ("idle", "shown", "away", "exit").
enum class Peek : std::uint8_t { Absent, Idle, Shown, Away };
// The couple's frame ("idle", "kiss", "caught"); Absent while it is not shown.
enum class Couple : std::uint8_t { Absent, Idle, Kiss, Caught };

// The watchers' instance names, in the order of the sight's arrays.
inline constexpr const char* kWalkerNames[6] = {"Rchar_mc1", "Rchar_mc2", "Rchar_mc3",
                                                "Lchar_mc1", "Lchar_mc2", "Lchar_mc3"};
inline constexpr const char* kPeekerNames[3] = {"man1", "man2", "man3"};

struct WalkerSight {
  Walker frame = Walker::Absent;
  bool alert = false;   // its small "!" shows: it walks on, still watching
  bool inView = false;  // its tap area lies (partly) on the canvas
};

struct Sight {
  rt::Time at = 0;  // the clock when it was seen
  Screen screen = Screen::Preloader;  // the preloader and its hand-over: Preloader
  bool advert = false;              // an interstitial covers the screen
  std::array<bool, 8> badgeOpen{};  // level badges 1-8 that take a press (select screens)
  // The game screen (all clear on the other screens).
  Couple couple = Couple::Absent;
  int meter = 0;                         // the frame the kiss meter shows (90: full)
  int livesGone = 0;                     // life icons shrinking or shrunk away (0-3)
  bool blocked = false;                  // the input blocker lies over the scene
  bool stagePanelUp = false;             // the stage-complete panel stands in the middle
  bool failPanelUp = false;              // the fail panel stands in the middle
  bool homePanelUp = false;              // the home confirmation stands in the middle
  std::array<WalkerSight, 6> walkers{};  // kWalkerNames
  std::array<bool, 2> edgeMark{};        // right, left: a watcher out of sight at that edge
  std::array<Peek, 3> peekers{};         // kPeekerNames
  bool announcing = false;               // the indicator's warning runs on the canvas
};

// Looks at the session's display tree now.
Sight look(Session& session);

// The canvas (1280 x 810 design units) in the display root's units.
rt::Rect canvasOnRoot(Session& session);

}  // namespace game
