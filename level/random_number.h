// `randomNumber`: the game's random orders and picks.
//
// generateRandom(lo, hi) builds a permutation of lo..hi by repeatedly taking
// the pool entry at position round(r * (length - 1)), halves up, with r uniform
// in [0, 1). This favours the middle of the pool: for a pool of length L >= 2
// the two ends are each drawn with probability 1 / (2 (L - 1)) and every other
// position with 1 / (L - 1). The game's odds (turn points, sides, peeker
// orders) follow from that, so the rule is kept exactly.
#pragma once

#include <optional>
#include <vector>

#include "runtime/random.h"

namespace level {

struct randomNumber {
  // A permutation of lo..hi (empty when hi < lo).
  static std::vector<int> generateRandom(int lo, int hi, rt::Random& random);
  static std::vector<int> generateRandom(int lo, int hi);  // the current runtime's source

  // A reordered copy of a list; an empty placeholder in the first entry (the
  // stage-indexed lists that the console prints show one at index 0) is left
  // out of the result. The game itself never calls it.
  template <class T>
  static std::vector<std::optional<T>> randomize(const std::vector<std::optional<T>>& list,
                                                 rt::Random& random) {
    std::vector<std::optional<T>> out;
    if (list.empty()) return out;
    const int s = list.front().has_value() ? 0 : 1;
    for (int i : generateRandom(s, static_cast<int>(list.size()) - 1, random))
      out.push_back(list[static_cast<std::size_t>(i)]);
    return out;
  }
};

}  // namespace level
