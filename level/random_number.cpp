/*
 * Puts the integers lo to hi, both included, in random order by drawing from a shrinking pool.
 */
#include "level/random_number.h"

#include <cmath>

#include "runtime/runtime.h"

namespace level {

std::vector<int> randomNumber::generateRandom(int lo, int hi, rt::Random& random) {
  std::vector<int> pool, result;
  for (int v = lo; v <= hi; ++v) pool.push_back(v);
  result.reserve(pool.size());
  while (!pool.empty()) {
    // With three values left, r below 0.25 picks index 0, below 0.75 index 1, otherwise 2.
    const double r = random.next();
    // round(), halves up; r < 1 keeps p inside the pool.
    auto p = static_cast<std::size_t>(std::floor(r * double(pool.size() - 1) + 0.5));
    if (p >= pool.size()) p = pool.size() - 1;
    result.push_back(pool[p]);
    // Removing the drawn value prevents repeats and ends the loop.
    pool.erase(pool.begin() + static_cast<long>(p));
  }
  // Empty when lo exceeds hi.
  return result;
}

std::vector<int> randomNumber::generateRandom(int lo, int hi) {
  return generateRandom(lo, hi, rt::Runtime::current().random());
}

}  // namespace level
