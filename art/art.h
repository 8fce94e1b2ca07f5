// The game's artwork as data: symbol definitions (timelines, placed items,
// instance names) that the runtime builds clips from, and the folder of vector
// sources (<asset>.svg) that the renderer rasterises at the screen's scale.
// Nothing here knows the game's rules; the rules know only instance names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/library.h"

namespace art {

// Defines every symbol of the game in `lib`.
void defineSymbols(rt::Library& lib);

// The parts, one file each.
void defineShellSymbols(rt::Library& lib);      // screens, buttons, preloader, panels, adverts
void defineHudSymbols(rt::Library& lib);        // meter, lives, HUD buttons, level panels
void defineSceneSymbols(rt::Library& lib);      // level1..level8 layouts, backgrounds
void defineCharacterSymbols(rt::Library& lib);  // couple, onlookers, peekers, indicator
void defineHowToPlaySymbols(rt::Library& lib);  // the strip of the three rules, "HowToPlay"

// The strip's width (design units), and its three rules, each on one line as
// a finger reads them (the store's text says the same).
double howToPlayWidth();
std::vector<std::string> howToPlayRules();

// HUD, panels, blocker and pause overlay of level `level` (1..8), front-most
// items last. Every level symbol ends with these.
std::vector<rt::Item> hudItems(int level);

}  // namespace art
