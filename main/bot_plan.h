// What the autoplay bot plays and how well: its skill and its plan, and
// their words on the command line and in the console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

struct BotSkill {
  double reactionMs = 200;   // from a change on screen to the bot's answer, ms
  double missChance = 0.02;  // chance to overlook a warning (a turn, an announcement), 0..1
  static BotSkill good() { return {200, 0.02}; }
  static BotSkill average() { return {450, 0.12}; }
};
// "good", "average" or "MS/CHANCE" (e.g. "300/0.1").
bool parseSkill(std::string_view text, BotSkill& out, std::string& error);

struct BotPlan {
  std::vector<int> levels;  // played in this order
  bool climb = false;       // instead: the highest open level of a mode, on and on
  int maxAttempts = 0;      // attempts at one stage before the bot gives up (0: never)
};
// "N", "N-M", a comma list of those ("1-4,8"), or "climb".
bool parsePlan(std::string_view text, BotPlan& out, std::string& error);

}  // namespace game
