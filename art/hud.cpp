#include "art/art.h"

namespace art {

void defineHudSymbols(rt::Library&) {}
std::vector<rt::Item> hudItems() { return {}; }
}  // namespace art
