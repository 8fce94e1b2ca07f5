/*
 * Moves unlock counts, scores and play times between memory and the store, and keeps them within
 * bounds. load must run first, because it sets the store pointer that unlockNext and save use.
 * Unlocks and saves both end in a flush, whereas points and seconds added during play reach the
 * store only at the next save.
 */
#include "app/progress.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/store/store.h"
#include "runtime/fields.h"

namespace app {

namespace {

// Each mode's unlock count: its key and the range of its levels.
struct UnlockRow {
  double Progress::*count;  // the field that holds the count
  std::string_view key;     // where the store keeps it
  double first, last;       // the mode's first and last level
};

UnlockRow unlockRow(Mode mode) {
  if (mode == Mode::Difficult)
    return {&Progress::difficultUnlocked, Progress::kDifficultUnlockedKey, 5, 8};
  return {&Progress::easyUnlocked, Progress::kEasyUnlockedKey, 1, 4};
}

}  // namespace

std::string Progress::slotKey(std::string_view base, int slot) {
  std::string key(base);
  if (slot != 0) key += std::to_string(slot);
  return key;
}

void Progress::load(platform::Store& store) {
  store_ = &store;
  // One reader serves the double and the int fields, casting to the type of the field it is given.
  // A missing or non-finite value leaves the field as it was.
  auto load = [this](std::string_view key, auto& field, double lo, double hi, bool whole) {
    auto v = store_->get(key);
    if (!v || !std::isfinite(*v)) return;
    double x = *v;
    if (whole) x = std::floor(x);
    // For the easy count, a stored -3 is raised to 1, while 9.7 is floored to 9 and then cut to 4.
    if (x < lo) {
      if (*v < 0 && lo == 0) return;  // negative score or time: default
      x = lo;
    }
    x = std::min(x, hi);
    field = static_cast<std::remove_reference_t<decltype(field)>>(x);
  };
  for (Mode mode : {Mode::Easy, Mode::Difficult}) {
    const UnlockRow row = unlockRow(mode);
    load(row.key, this->*row.count, row.first, row.last, true);
  }
  for (int i = 0; i < kSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    load(slotKey(kScoreKey, i), score[k], 0, rt::kMaxFieldNumber, false);
    load(slotKey(kPlaySecondsKey, i), playSeconds[k], 0, rt::kMaxFieldNumber, true);
  }
}

void Progress::unlockNext(Mode mode, int completedLevel) {
  const UnlockRow row = unlockRow(mode);
  double& count = this->*row.count;
  if (count >= row.last) return;
  // The stored count wins over the field's.
  if (auto v = store_->get(row.key); v && std::isfinite(*v))
    count = std::clamp(std::floor(*v), row.first, row.last);
  // Completing easy level 2 with a count of 2 gives 3; replaying level 1 afterwards leaves 3
  // alone, since 3 is not below 2.
  if (count < completedLevel + 1) count = completedLevel + 1;
  store_->set(row.key, count);
  store_->flush();
}

void Progress::save() {
  for (int i = 0; i < kSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    store_->set(slotKey(kScoreKey, i), score[k]);
    store_->set(slotKey(kPlaySecondsKey, i), playSeconds[k]);
  }
  store_->flush();
}

void Progress::addScore(int slot, double points) {
  double& s = score[static_cast<std::size_t>(slot)];
  s = std::min(s + points, rt::kMaxFieldNumber);
}

void Progress::addPlaySecond(int slot) {
  int& t = playSeconds[static_cast<std::size_t>(slot)];
  if (t < rt::kMaxFieldNumber) ++t;
}

}  // namespace app
