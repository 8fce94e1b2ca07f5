/*
 * Builds console scripts as lists of lines and joins them into text.
 */
#include "main/scripts.h"

namespace game {

std::vector<std::string> intoLevel(int level, const std::vector<std::string>& beforePress) {
  // Level 5 and up go through the difficult screen: 5 gives "click diff", then "click leve5".
  std::vector<std::string> l = {"set main.selectCnt 4", "set main.selectCnt1 8", "wait 4400",
                                "click play_btn", level > 4 ? "click diff" : "click easy"};
  l.insert(l.end(), beforePress.begin(), beforePress.end());
  l.push_back("click leve" + std::to_string(level));
  return l;
}

std::string scriptText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace game
