// The watchers' own per-scene rows: what a tap on an onlooker shows, how the
// hold changes an onlooker's frame, what a tap on each peeker does, and where
// the indicator announces each peeker. The lanes, turn tables, side rules and
// onlooker orders that the level shares are in level/tables.h; the indicator
// spots themselves and its parking place are layout (art/layout.h).
#pragma once

#include <array>
#include <optional>

#include "art/frames.h"
#include "art/layout.h"

namespace watchers {

// What a tap on a shown peeker does to it: show its sent-away pose, or play
// its exit run from a frame.
struct PeekerReaction {
  bool pose;     // true: show the sent-away pose (frame 3)
  int exitFrom;  // otherwise: play on from this frame (5 or more)
};

struct WatcherRows {
  int scene;                          // 1..4
  int tapFrameRight, tapFrameLeft;    // the frame an onlooker of that side shows after a tap
  int heldWalk;                       // the hold turns walk and turn into this frame
  std::optional<int> away, heldAway;  // scenes 2 and 4: the sent-away frame and its held frame
  bool walkAtReEntry;                 // an onlooker re-enters showing walk
  bool leftNeedsOwnOnlooker;          // the left step moves only "Lchar_mc1"
  bool hasBalloons;                   // a sent-away onlooker lets its balloon `baloon_mc` go
  std::array<PeekerReaction, 3> reactions;  // what a tap does to man1..man3
  const layout::Place* peekerSpots;   // where the indicator announces man1..man3 (null: no peekers)
};

const WatcherRows& watcherRows(int scene);  // 1..4

}  // namespace watchers
