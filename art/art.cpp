#include "art/art.h"

namespace art {

void defineSymbols(rt::Library& lib) {
  defineShellSymbols(lib);
  defineHudSymbols(lib);
  defineCharacterSymbols(lib);
  defineSceneSymbols(lib);
}

}  // namespace art
