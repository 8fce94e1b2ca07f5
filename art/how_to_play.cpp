// How to play, as a strip of three picture cards that the level selects show
// under their badges, so that a player meets the rules on the way into every
// level and no screen or step is added:
//
//   1. "Hold the couple to kiss"     the kissing heads, a finger pressing on them
//   2. "Let go when someone turns"   a passer-by turning with the "!", the finger lifting
//   3. "Tap a watcher who saw you"   the startled watcher, a finger tapping it
//                                    ("Click ..." while the pointer is a mouse)
//
// The pictures are made of the game's own drawings (the couple's and a
// passer-by's heads, the "!" bubble, the heart) with the hand and its marks
// of tools/art/ui_svg.py (hints()). The store's text (the AppStream metainfo)
// lists the same three rules in the same words. The strip is still: a select
// screen costs nothing while the player looks at it.
//
// Units are design units; the strip (1180 x 116) is drawn from its top-left corner.
#include <array>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/parts.h"
#include "art/style.h"

namespace art {

namespace {

using namespace parts;
using rt::Item;

constexpr double kCardW = 380, kCardH = 116, kCardGap = 20;
constexpr Pt kDiscCentre{62, 58};           // the picture's middle, in a card
constexpr Box kHandBox{-25, -4, 60, 92};    // ui_hint_hand, pivot: the fingertip
constexpr Box kPressBox{-30, -15, 60, 30};  // ui_hint_press, pivot: its middle
constexpr Box kLiftBox{-20, -30, 40, 60};   // ui_hint_lift, pivot: its middle
constexpr Box kTapBox{-30, -30, 60, 60};    // ui_hint_tap, pivot: its middle

struct Rule {
  const char* words;       // two lines, as a finger reads them
  const char* mouseWords;  // the same with a mouse (empty: the same words)
};
constexpr std::array<Rule, 3> kRules = {{
    {"Hold the couple\nto kiss", ""},
    {"Let go when\nsomeone turns", ""},
    {"Tap a watcher\nwho saw you", "Click a watcher\nwho saw you"},
}};

Pt at(double dx, double dy) { return {kDiscCentre.x + dx, kDiscCentre.y + dy}; }

// The picture of rule `n` (1..3) inside its disc.
std::vector<Item> picture(int n) {
  const double head = 0.36, hand = 0.42;
  switch (n) {
    case 1:  // heads together, a heart over them, the finger held on them
      return {part("char_boy_head_kiss", kHeadBox, at(-17, 8), 9, head, head),
              part("char_girl_head_kiss", kHeadBox, at(17, 8), -9, -head, head),
              part("char_fx_heart", kHeartBox, at(0, -38), 0, 0.55, 0.55),
              part("ui_hint_press", kPressBox, at(12, 14), 0, 0.55, 0.55),
              part("ui_hint_hand", kHandBox, at(12, 14), 0, hand, hand)};
    case 2:  // a passer-by turning to look, the finger coming off and away
      return {part("char_granny_head_front", kHeadBox, at(-14, 22), 0, 0.42, 0.42),
              part("char_fx_bang", kBangBox, at(8, -22), 0, 0.42, 0.42),
              part("ui_hint_lift", kLiftBox, at(26, -10), 0, 0.5, 0.5),
              part("ui_hint_hand", kHandBox, at(30, 12), 0, hand, hand)};
    default:  // the startled watcher with its "!", the finger tapping it
      return {part("char_jogger_head_wow", kHeadBox, at(-14, 24), 0, 0.42, 0.42),
              part("char_fx_bang", kBangBox, at(8, -22), 0, 0.42, 0.42),
              part("ui_hint_tap", kTapBox, at(18, 2), 0, 0.55, 0.55),
              part("ui_hint_hand", kHandBox, at(18, 2), 0, hand, hand)};
  }
}

rt::Symbol card(int n) {
  const Rule& r = kRules[static_cast<std::size_t>(n - 1)];
  std::vector<Item> items = {rt::image("ui_hint_card", 0, 0, kCardW, kCardH),
                             rt::image("ui_hint_disc" + std::to_string(n), kDiscCentre.x - 48,
                                       kDiscCentre.y - 48, 96, 96)};
  for (Item& it : picture(n)) items.push_back(std::move(it));
  // The rule's number on a little disc at the card's corner, and its words.
  items.push_back(rt::image("ui_badge_disc", -12, -14, 44, 44));
  items.push_back(style::label("", -12, -14, 44, 40, std::to_string(n), 27));
  Item words = style::label("", 114, 12, 248, 88, r.words, 27, "Comfortaa-Bold", style::kInk, 0);
  items.push_back(*r.mouseWords ? style::withMouseWords(std::move(words), r.mouseWords) : words);
  return style::still(std::move(items));
}

}  // namespace

void defineHowToPlaySymbols(rt::Library& lib) {
  rt::Symbol strip = style::still({});
  for (int n = 1; n <= 3; ++n) {
    lib.define("HowToPlayCard" + std::to_string(n), card(n));
    strip.items.push_back(
        rt::place({}, "HowToPlayCard" + std::to_string(n), (n - 1) * (kCardW + kCardGap), 0));
  }
  lib.define("HowToPlay", std::move(strip));
}

double howToPlayWidth() { return 3 * kCardW + 2 * kCardGap; }

std::vector<std::string> howToPlayRules() {
  std::vector<std::string> out;
  for (const Rule& r : kRules) {
    std::string line = r.words;
    for (char& c : line)
      if (c == '\n') c = ' ';
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace art
