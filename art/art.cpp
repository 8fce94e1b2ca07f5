/*
 * Fills the caller's symbol library by passing it through five part definers in turn.
 */
#include "art/art.h"

namespace art {

void defineSymbols(rt::Library& lib) {
  defineShellSymbols(lib);
  defineHudSymbols(lib);
  defineCharacterSymbols(lib);
  defineHowToPlaySymbols(lib);
  defineSceneSymbols(lib);
}

}  // namespace art
