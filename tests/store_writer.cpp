// Helper for the store's crash test: writes generation after generation of the
// game's 18 progress keys into the store in argv[1], continuing from the
// generation already saved there, and after each completed flush writes the
// generation number on stdout (unbuffered). The test kills it at random moments.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "main/tool_args.h"
#include "platform/store/store.h"

namespace {
const std::array<std::string, 18> kKeys = {
    "selectCnt",   "selectCnt1",  "levelScore",  "levelScore1", "levelScore2", "levelScore3",
    "levelScore4", "levelScore5", "levelScore6", "levelScore7", "tcount",      "tcount1",
    "tcount2",     "tcount3",     "tcount4",     "tcount5",     "tcount6",     "tcount7"};
}

int main(int argc, char** argv) {
  int status = 0;
  const auto words =
      game::toolWords(argc, argv, "store_writer", "usage: store_writer DIR\n", 1, 1, status);
  if (!words) return status;
  auto store = platform::Store::open(words->front(), "progress", std::cerr);
  // Key i of generation g holds g * 64 + i (exact in a double).
  long g = static_cast<long>(std::floor(store->get(kKeys[0]).value_or(0) / 64));
  for (;;) {
    ++g;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      store->set(kKeys[i], static_cast<double>(g * 64 + static_cast<long>(i)));
    if (!store->flush()) return 1;
    std::string line = std::to_string(g) + "\n";
    if (::write(1, line.data(), line.size()) < 0) return 1;
  }
}
