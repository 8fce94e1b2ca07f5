#include "art/art.h"

namespace art {

void defineShellSymbols(rt::Library&) {}

}  // namespace art
