#include "watchers/tables.h"

#include <stdexcept>

namespace watchers {

namespace {

constexpr PeekerReaction kPose{true, 0};
constexpr PeekerReaction exitFrom(int f) { return {false, f}; }

const std::array<WatcherRows, 4> kRows = {{
    // scene, tap right / left, held walk, sent-away / held, re-entry walk,
    // left needs Lchar_mc1, balloon, peeker reactions
    {1, kWalk, kWalk, 4, std::nullopt, std::nullopt, false, false, false,
     {kPose, kPose, kPose}},
    {2, 4, 4, 5, 4, 6, true, true, true, {kPose, exitFrom(10), kPose}},
    {3, kWalk, 4, 4, std::nullopt, std::nullopt, true, true, false,
     {exitFrom(12), kPose, exitFrom(5)}},
    {4, 4, 4, 5, 4, 6, true, true, false, {kPose, exitFrom(8), exitFrom(8)}},
}};

}  // namespace

const WatcherRows& watcherRows(int scene) {
  if (scene < 1 || scene > 4) throw std::out_of_range("scene");
  return kRows[static_cast<std::size_t>(scene - 1)];
}

}  // namespace watchers
