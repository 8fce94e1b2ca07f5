#include "art/art.h"

namespace art {

void defineSceneSymbols(rt::Library&) {}

}  // namespace art
