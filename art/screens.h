// The shell's eight screens, one row each: the frames of the shell's symbol
// `main`, in frame order, with the frame label that names each (the
// console's `main:label`) and the screens whose art is made ahead while it
// shows. The art draws every screen on its frame and labels the frames from
// here; the shell binds one set-up script to each row; the levels' return
// screens, pause and home, the console's game screen and the front end's art
// ahead all name their screen by this enumeration. A header of constants
// only, so that the shell and the levels read it as the art does.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace screens {

// The symbol (and class) whose frames the screens are.
inline constexpr std::string_view kSymbol = "main";

// The screens; each one's value is its frame of `main`.
enum class Screen {
  Preloader = 1,    // the loading heart, until the content is in
  HandOver,         // the preloader's background, played through into the title
  Title,            // play, more games, our games (the panel below), mute
  ModeChoice,       // easy or difficult
  EasySelect,       // levels 1-4 and how to play
  DifficultSelect,  // levels 5-8 and how to play
  Game,             // the running level in its container, the level-complete panel
  End,              // the totals of every level, play again
};
inline constexpr int kCount = 8;

// The screens first..last, in frame order.
struct Span {
  Screen first, last;
};

// Levels first..last (1-8).
struct Levels {
  int first, last;
};

struct Row {
  Screen screen;
  std::string_view label;         // the frame's label (empty: the frame has none)
  std::optional<Span> madeAhead;  // the screens a player goes to next, made while it shows
  // The levels a press on the screen starts (a select screen's buttons):
  // their first frames' scenery is made while it shows and kept packed
  // (Renderer::keepPacked), so that the press shows the level at once. As
  // textures it would take the select screen over the renderer's memory
  // budget; packed, the four scenes take about 3.4 MB at 1920 x 1080.
  std::optional<Levels> levelsAhead = {};
};

inline constexpr std::array<Row, kCount> kScreens = {{
    {.screen = Screen::Preloader, .label = {}, .madeAhead = {}},
    {.screen = Screen::HandOver, .label = {}, .madeAhead = {}},
    {.screen = Screen::Title,
     .label = "start",
     .madeAhead = Span{Screen::ModeChoice, Screen::ModeChoice}},
    {.screen = Screen::ModeChoice,
     .label = "Mode_page",
     .madeAhead = Span{Screen::EasySelect, Screen::DifficultSelect}},
    {.screen = Screen::EasySelect,
     .label = "select_page",
     .madeAhead = {},
     .levelsAhead = Levels{1, 4}},
    {.screen = Screen::DifficultSelect,
     .label = "select_page1",
     .madeAhead = {},
     .levelsAhead = Levels{5, 8}},
    {.screen = Screen::Game, .label = "gamepage", .madeAhead = {}},
    {.screen = Screen::End, .label = "gameEnds", .madeAhead = {}},
}};

// What the preloader waits for besides the tune: the art of these screens
// (the title's with its games panel, which waits below the canvas).
inline constexpr Span kPreloaded = {Screen::Preloader, Screen::Title};

constexpr int frameOf(Screen s) { return static_cast<int>(s); }

// The symbol (and class) of level `n`, which the game screen shows, and the
// instance name of its button on its select screen.
inline std::string levelSymbol(int n) { return "level" + std::to_string(n); }
inline std::string levelButton(int n) { return "leve" + std::to_string(n); }
constexpr const Row& rowOf(Screen s) { return kScreens[static_cast<std::size_t>(frameOf(s) - 1)]; }
constexpr std::string_view labelOf(Screen s) { return rowOf(s).label; }

// The screen on frame `frame` of `main` (none outside 1..kCount).
constexpr std::optional<Screen> screenAt(int frame) {
  if (frame < 1 || frame > kCount) return std::nullopt;
  return static_cast<Screen>(frame);
}

// The rows are in frame order, one a screen.
constexpr bool rowsInFrameOrder() {
  for (int f = 1; f <= kCount; ++f)
    if (frameOf(kScreens[static_cast<std::size_t>(f - 1)].screen) != f) return false;
  return true;
}
static_assert(rowsInFrameOrder() && frameOf(Screen::End) == kCount);

}  // namespace screens
