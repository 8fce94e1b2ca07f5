#include "art/art.h"

namespace art {

void defineCharacterSymbols(rt::Library&) {}

}  // namespace art
