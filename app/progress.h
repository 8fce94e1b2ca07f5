// The player's progress and its record in the store "levels": how far each
// mode is unlocked, and each level slot's score and play time.
//
// This is the one place that names the stored keys. Loading happens once, at
// the shell's start-up; an unlock writes its mode's count at once; a save
// writes every score and play time. Slot i (0-7) is the key suffix i, "" for
// 0: scores `levelScore`, `levelScore1`, ..., play times `tcount`,
// `tcount1`, .... Easy levels use slots 0, 2, 4, 6 and difficult ones 1, 3,
// 5, 7 (the level tables say which).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {
class Store;
}

namespace app {

// The two modes, each with its own four levels and unlock count.
enum class Mode { Easy, Difficult };

class Progress {
 public:
  static constexpr int kSlots = 8;  // level slots, one per level

  // The stored keys (also the console's names of the fields that hold them).
  static constexpr std::string_view kEasyUnlockedKey = "selectCnt";        // easy levels open
  static constexpr std::string_view kDifficultUnlockedKey = "selectCnt1";  // difficult levels open
  static constexpr std::string_view kScoreKey = "levelScore";    // + slot suffix: its score
  static constexpr std::string_view kPlaySecondsKey = "tcount";  // + slot suffix: its play time
  // A slot's key: `base` followed by the slot number, nothing for slot 0.
  static std::string slotKey(std::string_view base, int slot);

  double easyUnlocked = 1;                // easy levels 1..easyUnlocked are open (1-4)
  double difficultUnlocked = 5;           // difficult levels 5..difficultUnlocked are open (5-8)
  std::array<double, kSlots> score{};     // accumulated score per slot, points
  std::array<int, kSlots> playSeconds{};  // accumulated play time per slot, s

  // Reads every key from `store`, which stays this progress's record from
  // then on. A value that is present but unusable (not finite, negative, out
  // of its range) must not stop the game: counts are clamped into their
  // mode's range as whole numbers, anything else unusable keeps its default.
  void load(platform::Store& store);
  // Opens the level after `completedLevel` in `mode`: the stored count is
  // read again first and wins over the field's, the count never goes down,
  // and it is written at once. A mode already wholly open changes nothing and
  // writes nothing.
  void unlockNext(Mode mode, int completedLevel);
  // Writes every score and play time at once: progress must survive a crash
  // right after.
  void save();

  // What play adds to a slot, each stopping at the largest value the store
  // keeps (rt::kMaxFieldNumber), so that what is shown, saved and loaded
  // agree and eight of them still sum exactly into an int.
  void addScore(int slot, double points);
  void addPlaySecond(int slot);

 private:
  platform::Store* store_ = nullptr;  // the open store "levels" (null before load)
};

}  // namespace app
