// Where the game's own files are: the SVG artwork, the fonts and the icon.
//
// All of them live under one root: <root>/art (the *.svg assets), <root>/fonts
// (*.ttf, *.otf and their licences) and <root>/icon.svg. The root is
// $STOLEN_KISSES_ASSETS when that is set; otherwise it is found from the
// running executable, <its folder>/../share/stolen-kisses, the layout that
// `cmake --install` makes under any prefix and that the build tree mirrors
// with links to the sources. No checkout path is compiled in, so an installed
// game that is moved to another prefix still finds its art.
#pragma once

#include <filesystem>

namespace platform {

struct AssetPaths {
  std::filesystem::path root;   // the folder that holds the three below
  std::filesystem::path art;    // SVG assets, named by their path below it
  std::filesystem::path fonts;  // fonts, named by file stem
  std::filesystem::path icon;   // the application's icon (square SVG)
};

// The environment variable that overrides the root.
inline constexpr const char* kAssetsVariable = "STOLEN_KISSES_ASSETS";

AssetPaths findAssets();

}  // namespace platform
