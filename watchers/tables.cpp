/*
 * Holds one constant row of watcher settings per scene and hands out references to them.
 * StageWatchers looks its row up once, on construction, and reads through that reference
 * afterwards, so the rows need static lifetime.
 */
#include "watchers/tables.h"

#include <stdexcept>

namespace watchers {

using namespace frames;  // the watchers show the art's frames

namespace {

// The 0 is not a frame to play: pressPeeker tests pose first and then ignores exitFrom.
constexpr PeekerReaction kPose{.pose = true, .exitFrom = 0};
constexpr PeekerReaction exitFrom(int f) { return {.pose = false, .exitFrom = f}; }

// Rows are found by position, not by their scene field, so they must stay in scene order.
// Reactions are indexed by peeker number less one: in scene 2, man2 plays from frame 10.
constexpr std::array<WatcherRows, 4> kRows = {{
    {.scene = 1, .tapFrameRight = kOnlookerWalk, .tapFrameLeft = kOnlookerWalk,
     .heldWalk = kOnlookerHeld,
     .away = std::nullopt, .heldAway = std::nullopt, .walkAtReEntry = false,
     .leftNeedsOwnOnlooker = false, .hasBalloons = false, .reactions = {kPose, kPose, kPose},
     .peekerSpots = nullptr},
    {.scene = 2, .tapFrameRight = kOnlookerAway, .tapFrameLeft = kOnlookerAway,
     .heldWalk = kOnlookerHeldWalk, .away = kOnlookerAway, .heldAway = kOnlookerHeldAway,
     .walkAtReEntry = true, .leftNeedsOwnOnlooker = true, .hasBalloons = true,
     .reactions = {kPose, exitFrom(10), kPose}, .peekerSpots = layout::kPeekerSpots[0]},
    // The left passer-by shows itself offended after a tap (its frame 4).
    {.scene = 3, .tapFrameRight = kOnlookerWalk, .tapFrameLeft = kOnlookerHeld,
     .heldWalk = kOnlookerHeld, .away = std::nullopt,
     .heldAway = std::nullopt, .walkAtReEntry = true, .leftNeedsOwnOnlooker = true,
     .hasBalloons = false, .reactions = {exitFrom(12), kPose, exitFrom(5)},
     .peekerSpots = layout::kPeekerSpots[1]},
    {.scene = 4, .tapFrameRight = kOnlookerAway, .tapFrameLeft = kOnlookerAway,
     .heldWalk = kOnlookerHeldWalk, .away = kOnlookerAway, .heldAway = kOnlookerHeldAway,
     .walkAtReEntry = true, .leftNeedsOwnOnlooker = true, .hasBalloons = false,
     .reactions = {kPose, exitFrom(8), exitFrom(8)}, .peekerSpots = layout::kPeekerSpots[2]},
}};

}  // namespace

const WatcherRows& watcherRows(int scene) {
  // Without this check, scene 0 would turn into a huge index in the cast below.
  if (scene < 1 || scene > 4) throw std::out_of_range("scene");
  return kRows[static_cast<std::size_t>(scene - 1)];
}

}  // namespace watchers
