// Console scripts that the tests, the benchmarks and the screenshot tool
// share, written once here (the web tests' `toPlay`, tests/web/helpers.cjs,
// is the page's twin of intoLevel for level 1 with nothing unlocked).
#pragma once

#include <string>
#include <vector>

namespace game {

// The lines that take a new session into level `level`'s game screen (1-8)
// as a player goes there: every level unlocked, past the preloader to the
// title (4.4 s), the mode choice, the level's select screen, then
// `beforePress` (say, the random draws the level's start takes), then the
// press on the level's badge. The level's first stage starts at that press;
// its watchers start 5.7 s later.
std::vector<std::string> intoLevel(int level, const std::vector<std::string>& beforePress = {});

// The lines as one text, one line after another (for Console::lines).
std::string scriptText(const std::vector<std::string>& lines);

}  // namespace game
