/*
 * Turns the words for the bot's skill and plan into a BotSkill and a BotPlan. Both parsers assign
 * `out` only once the whole text has been accepted, so a refused text leaves it as it was and a
 * message in `error`. The console's autoplay command runs both before it builds its Bot.
 */
#include "main/bot_plan.h"

#include <charconv>

#include "runtime/fields.h"

namespace game {

namespace {

bool wholeNumber(std::string_view s, int& v) {
  // from_chars stops at the first character that does not fit, so "3x" parses as 3 but fails the
  // check that the end was reached.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool parseSkill(std::string_view text, BotSkill& out, std::string& error) {
  if (text == "good") return out = BotSkill::good(), true;
  if (text == "average") return out = BotSkill::average(), true;
  const std::size_t slash = text.find('/');
  BotSkill s;
  if (slash != std::string_view::npos && rt::parseNumber(text.substr(0, slash), s.reactionMs) &&
      rt::parseNumber(text.substr(slash + 1), s.missChance) && s.reactionMs >= 0 &&
      s.reactionMs <= 5000 && s.missChance >= 0 && s.missChance <= 1) {
    out = s;
    return true;
  }
  error =
      "a skill is good, average or MS/CHANCE (a reaction of 0 to 5000 ms and a chance "
      "from 0 to 1 to overlook a warning, e.g. 300/0.1), not '" +
      std::string(text) + "'";
  return false;
}

bool parsePlan(std::string_view text, BotPlan& out, std::string& error) {
  // Written before the loop, which eats `text` away, so that each refusal below can simply return
  // false.
  error = "levels are N, N-M or a comma list of them (1 to 8), or climb; not '" +
          std::string(text) + "'";
  BotPlan p;
  if (text == "climb") {
    p.climb = true;
    out = p;
    return true;
  }
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    // A trailing comma, as in "1,", would otherwise end the loop unnoticed and pass as "1".
    if (comma != std::string_view::npos && text.empty()) return false;
    const std::size_t dash = part.find('-');
    int from = 0, to = 0;
    if (dash == std::string_view::npos) {
      if (!wholeNumber(part, from)) return false;
      to = from;
    } else if (!wholeNumber(part.substr(0, dash), from) ||
               !wholeNumber(part.substr(dash + 1), to)) {
      return false;
    }
    if (from < 1 || to > 8 || from > to) return false;
    // Repeats are kept: "1-3,2" gives 1, 2, 3, 2.
    for (int n = from; n <= to; ++n) p.levels.push_back(n);
  }
  if (p.levels.empty()) return false;
  error.clear();
  out = p;
  return true;
}

}  // namespace game
