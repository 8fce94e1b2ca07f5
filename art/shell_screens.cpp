// The shell's screens as symbol tables: the eight frames of "main", one for
// each screen of the screen table (art/screens.h), the preloader's artwork,
// the level badges, the labelled buttons, the more-games panel with its
// column of links, and the house adverts.
//
// Every screen is drawn from the ui_*.svg sources (tools/art/ui_svg.py); labels
// are text items in the shipped fonts over the button art, never baked in.
// Units are design units of the 1280 x 810 canvas. Buttons that the rules scale
// (mode cards, level badges, arrows, the play button) draw their art centred on
// their own origin, so that a pulse or a hover grows them about their middle;
// the mute button is drawn from its top-left corner like the HUD buttons.
#include <array>
#include <cmath>
#include <string>

#include "art/art.h"
#include "art/layout.h"
#include "art/screens.h"
#include "art/style.h"

namespace art {

namespace {

using rt::Item;
using rt::Symbol;
using rt::TextItem;
using namespace style;

constexpr std::uint32_t kPlum = 0xFF6A3FB0;

Item rotated(Item it, double degrees) {
  it.at.rotation = degrees;
  return it;
}

Item faded(Item it, double alpha) {
  it.at.alpha = alpha;
  return it;
}

// A round button (no label) centred on its origin.
Symbol roundButton(const std::string& asset, double d) {
  return still({rt::image(asset, -d / 2, -d / 2, d, d)});
}

// ---------------------------------------------------------------- preloader

void definePreloader(rt::Library& lib) {
  // `_mc`: a beating heart with a ring of little hearts that chase round it,
  // and "Loading" with dots that come and go. 32 frames, looping (30 a second).
  constexpr int kFrames = 32;
  Symbol art;
  art.frames = kFrames;
  for (int f = 1; f <= kFrames; ++f) {
    // Two beats per loop: a strong one and a softer echo.
    const int t = (f - 1) % 16;
    const double beat = t == 1 || t == 2 ? 0.14 : t == 3 ? 0.08 : t == 5 || t == 6 ? 0.07 : 0;
    const double s = 3.0 * (1 + beat);
    art.items.push_back(rt::frame(rt::image("ui_life_heart", -30 * s, -28 * s - 10, 60 * s, 56 * s), f));
    for (int k = 0; k < 8; ++k) {
      const double a = k * 3.14159265358979 / 4 - 3.14159265358979 / 2;
      const bool lead = k == (f - 1) / 4;
      const double hs = lead ? 0.8 : 0.5;
      const double cx = 165 * std::cos(a), cy = 165 * std::sin(a) - 10;
      art.items.push_back(rt::frame(
          faded(rt::image("ui_life_heart", cx - 30 * hs, cy - 28 * hs, 60 * hs, 56 * hs),
                lead ? 1.0 : 0.55),
          f));
    }
    const std::string dots((f - 1) / 8 % 4, '.');
    art.items.push_back(rt::frame(label("", -200, 190, 400, 50, "Loading" + dots, 34,
                                        "Comfortaa-Bold", kWhite, kRose, rt::Align::Center),
                                  f));
  }
  lib.define("PreloaderArt", std::move(art));

  lib.define("PreloaderClass",
             still({label("", 0, 40, kW, 150, "Stolen Kisses", 110, "Lobster", kWhite, kRose),
                    rt::place("_mc", "PreloaderArt", kW / 2, 440)}));
}

// ---------------------------------------------------------------- buttons

void defineButtons(rt::Library& lib) {
  // The play triangle sits in the left part of the play button's art.
  lib.define("BtnPlay", pillButton("ui_btn_play", 380, 140, "Play", 80, 110));
  lib.define("BtnMore", pillButton("ui_btn_more", 270, 88, "More games", 40));
  lib.define("BtnOurGames", pillButton("ui_btn_moregames", 270, 88, "Our games", 40));
  lib.define("BtnPlayAgain", pillButton("ui_btn_playagain", 360, 116, "Play again", 54));
  lib.define("BtnClose", smallButton(roundButton("ui_btn_close", 64)));
  lib.define("BtnArrowUp", roundButton("ui_btn_arrow_up", 70));
  lib.define("BtnArrowDown", roundButton("ui_btn_arrow_down", 70));

  // Mode cards (400 x 320): a heart picture above the mode's name.
  lib.define("BtnEasy", still({rt::image("ui_mode_easy", -200, -160, 400, 320),
                               label("", -180, 28, 360, 76, "Easy", 64),
                               label("", -180, 100, 360, 38, "Take your time", 27,
                                     "Comfortaa-Bold", kWhite, 0xFF2A8A3A)}));
  lib.define("BtnDifficult", still({rt::image("ui_mode_diff", -200, -160, 400, 320),
                                    label("", -180, 28, 360, 76, "Difficult", 64),
                                    label("", -180, 100, 360, 38, "For daring lovebirds", 27,
                                          "Comfortaa-Bold", kWhite, 0xFFB3303A)}));

  // Mute button, 64 x 64 from its top-left corner: 1 sound on, 2 muted.
  lib.define("MuteButton",
             smallButton(still({rt::frame(rt::image("ui_btn_sound_on", 0, 0, 64, 64), 1),
                                rt::frame(rt::image("ui_btn_sound_off", 0, 0, 64, 64), 2)},
                               2)));
}

// ---------------------------------------------------------------- level badges

void defineBadges(rt::Library& lib) {
  static const std::array<const char*, 4> kThumb = {"ui_thumb_park", "ui_thumb_funfair",
                                                    "ui_thumb_street", "ui_thumb_seaside"};
  static const std::array<const char*, 4> kPlace = {"City Park", "Funfair", "Night Street",
                                                    "Seaside"};
  for (int n = 1; n <= 8; ++n) {
    const int scene = (n - 1) % 4;
    const bool hard = n > 4;
    const std::string num = std::to_string(n);
    // The badge (220 x 220) is centred on the origin; its picture window is
    // (20, 20)-(200, 146) of the art and its name strip lies below it.
    const double o = -110;
    const std::string disc = hard ? "ui_badge_disc_hard" : "ui_badge_disc";
    std::vector<Item> items = {
        // 1: locked — purple card, frosted picture, padlock.
        rt::frame(rt::image("ui_badge_locked", o, o, 220, 220), 1),
        rt::frame(rt::image(kThumb[scene], o + 20, o + 20, 180, 126), 1),
        rt::frame(rt::image("ui_badge_frost", o + 20, o + 20, 180, 126), 1),
        rt::frame(rt::image("ui_badge_window_locked", o + 18, o + 18, 184, 130), 1),
        rt::frame(rt::image("ui_padlock", -36, o + 38, 72, 80), 1),
        rt::frame(label("", o + 10, o + 150, 200, 44, "Locked", 30, "Lobster", 0xFFE9DDFF), 1),
        // 2: open — the mode's colour, the scene's picture, its name.
        rt::frame(rt::image(hard ? "ui_badge_hard" : "ui_badge_easy", o, o, 220, 220), 2),
        rt::frame(rt::image(kThumb[scene], o + 20, o + 20, 180, 126), 2),
        rt::frame(rt::image(hard ? "ui_badge_window_hard" : "ui_badge_window_easy", o + 18, o + 18,
                            184, 130),
                  2),
        rt::frame(label("", o + 10, o + 150, 200, 44, kPlace[scene], 30), 2),
        // Both: the level number on a disc at the top-left corner.
        rt::image(disc, o - 18, o - 18, 64, 64),
        label("", o - 18, o - 16, 64, 56, num, 38),
    };
    if (hard) items.push_back(rt::frame(rt::image("ui_badge_stars", -60, o + 2 - 24, 120, 40), 2));
    lib.define("LevelBadge" + num, still(std::move(items), 2));
  }
}

// ---------------------------------------------------------------- the studio's games

struct Game {
  const char* name;
  const char* kind;
};
// Our studio's other games, in the order of the configured store pages (the
// more-games panel lists them all; the house adverts show some of them).
constexpr std::array<Game, 17> kGames = {{
    {"Puppy Parade", "Dress-up"},
    {"Candy Cove", "Match three"},
    {"Star Catcher", "Arcade"},
    {"Fishy Friends", "Aquarium"},
    {"Bloom Garden", "Relaxing"},
    {"Balloon Party", "Pop puzzle"},
    {"Rocket Hop", "Endless jumper"},
    {"Melody Match", "Music memory"},
    {"Leafy Lane", "Hidden objects"},
    {"Moonlight Dreams", "Story"},
    {"Castle of Hearts", "Adventure"},
    {"Sunny Picnic", "Cooking"},
    {"Kitty Cafe", "Time manager"},
    {"Cloud Hopper", "Platformer"},
    {"Seashell Secrets", "Puzzle"},
    {"Honey Hive", "Builder"},
    {"Snowflake Slide", "Racing"},
}};

// ---------------------------------------------------------------- more-games panel

void defineGamesPanel(rt::Library& lib) {
  Symbol column = still({});
  for (int i = 1; i <= 17; ++i) {
    const Game& g = kGames[i - 1];
    // A row of 520 x 80: the app's icon, its name and kind, a "Get" badge.
    lib.define("GameLink" + std::to_string(i),
               still({rt::image("ui_link_row", 0, 0, 520, 80),
                      rt::image("ui_app_icon" + std::to_string(i), 10, 4, 68, 68),
                      label("", 92, 2, 290, 40, g.name, 30, "Lobster", kInk, 0, rt::Align::Left),
                      label("", 93, 40, 290, 34, g.kind, 27, "Quicksand-Bold", 0xFFA0607E, 0,
                            rt::Align::Left),
                      rt::image("ui_btn_get", 398, 10, 110, 56),
                      label("", 403, 12, 100, 36, "Get", 27)}));
    column.items.push_back(
        rt::place("link" + std::to_string(i), "GameLink" + std::to_string(i), 40, 8 + 90.0 * (i - 1)));
  }
  lib.define("GamesColumn", std::move(column));

  // The panel (600 x 700 from its origin). The sheet behind the rows and the
  // header and footer over them reach from y -60 to 770, so that at the shown
  // place they cover the canvas top to bottom and the rows show only in the
  // window between the header (y 150) and the footer (y 555).
  lib.define("hhyhhhncopy_449",
             still({rt::image("ui_games_sheet", 0, -60, 600, 830),
                    rt::place("clip_mc", "GamesColumn", 0, 150),
                    rt::image("ui_games_header", 0, -60, 600, 210),
                    label("", 40, 2, 520, 76, "More fun games", 54),
                    // How the list works, under its title: the bottom of a phone's
                    // screen is the banner's.
                    withMouseWords(label("", 30, 75, 540, 38, "Tap a game to see it in the store",
                                         27, "Comfortaa-Bold", kWhite, kRose),
                                   "Click a game to see it in the store"),
                    rt::place("close_mc", "BtnClose", 552, 38),
                    rt::image("ui_games_footer", 0, 555, 600, 215),
                    // `up_mc` moves the column up, bringing the games further down the
                    // list into the window: its arrow points down, the way the player
                    // goes through the list (and `down_mc`'s back up it).
                    rt::place("down_mc", "BtnArrowUp", 240, 600),
                    rt::place("up_mc", "BtnArrowDown", 360, 600)}));
}

// ---------------------------------------------------------------- game page

void defineGamePage(rt::Library& lib) {
  lib.define("LevelContainer", still({}));
  // Level complete (640 x 440 from its top-left corner).
  std::vector<Item> items = {rt::image("ui_panel", 0, 0, 640, 440)};
  for (Item& it : ribbon("ui_ribbon_gold", 10, -52, "Level complete!", 52)) items.push_back(it);
  items.push_back(rt::image("ui_trophy", 210, 86, 220, 200));
  items.push_back(rotated(rt::image("ui_life_heart", 96, 130, 60, 56), -18));
  items.push_back(rotated(rt::image("ui_life_heart", 492, 120, 60, 56), 16));
  items.push_back(label("", 20, 294, 600, 50, "Sweet! Nobody saw a thing.", 28, "Comfortaa-Bold",
                        kInk, 0));
  items.push_back(label("", 20, 342, 600, 40, "A new place is waiting for you", 27,
                        "Quicksand-Bold", kRose, 0));
  lib.define("LevelCompletePanel", still(std::move(items)));
}

// ---------------------------------------------------------------- adverts

// The house adverts show the studio's other games; their buttons (`open_btn`)
// open the studio's page of games (the advert client binds them, or hides
// them when it has no address to open).
void defineAdverts(rt::Library& lib) {
  // The 320 x 50 strip: the studio's heart, a line about its games, a badge.
  lib.define("HouseBanner", still({rt::image("ui_ad_banner", 0, 0, 320, 50),
                                   label("", 48, 3, 184, 26, "More sweet games", 21, "Lobster",
                                         kWhite, kInk, rt::Align::Left),
                                   label("", 49, 27, 184, 18, "Pets, puzzles and more from us", 12,
                                         "Quicksand-Bold", kWhite, 0, rt::Align::Left),
                                   rt::place("open_btn", "AdBannerButton", 238, 3)}));
  lib.define("AdBannerButton", still({rt::image("ui_ad_banner_btn", 0, 0, 76, 42),
                                      label("", 0, 1, 76, 34, "See all", 17)}));

  // The full-screen advert: two pages, shown in turn, each with four of the
  // studio's games on cards and the button to see them all.
  struct Page {
    const char* title;
    double titleSize;
    const char* line;
    std::array<int, 4> games;  // numbers in kGames, from 1
  };
  static const std::array<Page, 2> kPages = {{
      {"More sweet games", 110, "from the little studio behind Stolen Kisses", {1, 2, 3, 4}},
      {"Cosy games for every mood",
       86,
       "Gardens, cafes, castles and starry stories",
       {5, 13, 11, 10}},
  }};
  Symbol ad;
  ad.frames = 2;
  ad.playing = false;
  ad.items.push_back(rt::image("ui_bg_advert", 0, 0, kW, kH));
  for (int page = 1; page <= 2; ++page) {
    const Page& p = kPages[static_cast<std::size_t>(page - 1)];
    auto add = [&](Item it) { ad.items.push_back(rt::frame(std::move(it), page)); };
    add(label("", 0, 40, kW, 150, p.title, p.titleSize, "Lobster", kWhite, kRose));
    add(label("", 0, 190, kW, 50, p.line, 34, "Comfortaa-Bold", kInk, kWhite));
    for (int k = 0; k < 4; ++k) {
      const int n = p.games[static_cast<std::size_t>(k)];
      const Game& g = kGames[static_cast<std::size_t>(n - 1)];
      const double x = 110 + 270.0 * k, y = 280;
      const double tilt = k % 2 ? 4 : -4;
      add(rotated(rt::image("ui_photo_frame", x, y, 220, 190), tilt));
      add(rotated(rt::image("ui_app_icon" + std::to_string(n), x + 60, y + 10, 100, 100), tilt));
      add(rotated(label("", x + 10, y + 106, 200, 36, g.name, 27, "Lobster", kInk, 0), tilt));
      add(rotated(label("", x + 10, y + 139, 200, 32, g.kind, 27, "Quicksand-Bold", 0xFFA0607E, 0),
                  tilt));
    }
  }
  ad.items.push_back(rt::place("open_btn", "AdOpenButton", 640, 610));
  ad.items.push_back(rt::place("close_btn", "BtnClose", 1216, 64));
  lib.define("HouseInterstitial", std::move(ad));
  // The heart sits in the left part of the button's art.
  lib.define("AdOpenButton", pillButton("ui_ad_btn_open", 460, 130, "See our games", 54, 90));
}

// ---------------------------------------------------------------- the shell's frames

void defineMain(rt::Library& lib) {
  using enum screens::Screen;
  Symbol m;
  m.frames = screens::kCount;
  for (const screens::Row& row : screens::kScreens)
    if (!row.label.empty()) m.labels.emplace_back(row.label, screens::frameOf(row.screen));
  // The item on the screens first..last, or on one screen.
  auto across = [&m](screens::Screen first, screens::Screen last, Item it) {
    m.items.push_back(rt::frames(std::move(it), screens::frameOf(first), screens::frameOf(last)));
  };
  auto on = [&across](screens::Screen screen, Item it) { across(screen, screen, std::move(it)); };
  const double muteX = 1196, muteY = 20;

  // The preloader, and the hand-over frame on its background.
  across(Preloader, HandOver, rt::image("ui_bg_preload", 0, 0, kW, kH));
  on(Preloader, rt::place("preloader_mc", "PreloaderClass", 0, 0));

  // The title.
  on(Title, rt::image("ui_bg_title", 0, 0, kW, kH));
  on(Title, rotated(rt::image("ui_life_heart", 150, 96, 90, 84), -22));
  on(Title, rotated(rt::image("ui_life_heart", 1050, 86, 76, 71), 18));
  on(Title, rotated(faded(rt::image("ui_life_heart", 1000, 250, 44, 41), 0.85), -10));
  on(Title, label("", 0, 97, kW, 200, "Stolen Kisses", 160, "Lobster", kRose, kRose));
  on(Title, label("", 0, 88, kW, 200, "Stolen Kisses", 160, "Lobster", kWhite, kInk));
  on(Title, label("", 0, 282, kW, 50, "Sneak a kiss when nobody is looking!", 32, "Comfortaa-Bold",
                  kInk, kWhite));
  on(Title, rt::place("play_btn", "BtnPlay", 640, 452));
  on(Title, rt::place("more_btn", "BtnMore", 470, 620));
  on(Title, rt::place("moreGames_btn", "BtnOurGames", 810, 620));
  on(Title, rt::place("mute_mc", "MuteButton", muteX, muteY));
  on(Title, rt::place("gamesPanel_mc", "hhyhhhncopy_449", layout::kGamesPanelShown.x,
                      layout::kGamesPanelHiddenY));

  // The mode choice (its background also behind both level selects).
  across(ModeChoice, DifficultSelect, rt::image("ui_bg_menu", 0, 0, kW, kH));
  for (Item& it : ribbon("ui_ribbon_purple", 330, 40, "Choose your mode")) on(ModeChoice, it);
  on(ModeChoice, rt::place("easy", "BtnEasy", 400, 440));
  on(ModeChoice, rt::place("diff", "BtnDifficult", 880, 440));

  // The level selects, easy and difficult.
  for (Item& it : ribbon("ui_ribbon", 330, 40, "Easy levels")) on(EasySelect, it);
  for (Item& it : ribbon("ui_ribbon_red", 330, 40, "Difficult levels")) on(DifficultSelect, it);
  for (int i = 0; i < 4; ++i) {
    const double x = 235 + 270.0 * i, y = 365;
    on(EasySelect,
       rt::place("leve" + std::to_string(i + 1), "LevelBadge" + std::to_string(i + 1), x, y));
    on(DifficultSelect,
       rt::place("leve" + std::to_string(i + 5), "LevelBadge" + std::to_string(i + 5), x, y));
  }
  on(EasySelect, label("", 0, 498, kW, 44, "Finish a level to open the next one", 28,
                       "Comfortaa-Bold", kWhite, kPlum));
  on(DifficultSelect, label("", 0, 498, kW, 44, "Less time, busier paths. Good luck!", 28,
                            "Comfortaa-Bold", kWhite, kPlum));
  // How to play, on the way into every level.
  across(EasySelect, DifficultSelect, rt::place("", "HowToPlay", (kW - howToPlayWidth()) / 2, 566));
  across(EasySelect, DifficultSelect, rt::place("mute_mc", "MuteButton", muteX, muteY));

  // The game page: the level goes into the container.
  on(Game, rt::place("cont_mc", "LevelContainer", 0, 0));
  on(Game, rt::place("stage_mc", "LevelCompletePanel", layout::kStagePanelRest.x,
                     layout::kStagePanelRest.y));

  // The end screen, with the totals on a card.
  on(End, rt::image("ui_bg_end", 0, 0, kW, kH));
  for (Item& it : ribbon("ui_ribbon_gold", 330, 24, "You did it!", 56)) on(End, it);
  const double cx = 290, cy = 158;  // the card's corner
  on(End, rt::image("ui_card_end", cx, cy, 700, 380));
  on(End, rt::image("ui_medal", cx + 36, cy + 70, 200, 210));
  on(End, rt::image("ui_life_heart", cx + 306, cy + 56, 44, 41));
  on(End, label("", cx + 352, cy + 50, 260, 50, "Total score", 32, "Comfortaa-Bold", kInk, 0,
                rt::Align::Left));
  on(End, label("endscore_txt", cx + 262, cy + 96, 400, 96, "0", 84, "Lobster", kPink, kWhite));
  on(End, rt::image("ui_clock_icon", cx + 316, cy + 200, 40, 40));
  on(End, label("", cx + 362, cy + 196, 260, 46, "Total time", 32, "Comfortaa-Bold", kInk, 0,
                rt::Align::Left));
  on(End, label("score_txt1", cx + 262, cy + 240, 400, 80, "00:00", 68, "Lobster", kPlum, kWhite));
  on(End, rt::place("playagain_btn", "BtnPlayAgain", 470, 650));
  on(End, rt::place("more_btn", "BtnMore", 850, 650));
  on(End, rt::place("mute_mc", "MuteButton", muteX, muteY));

  lib.define(std::string(screens::kSymbol), std::move(m));
}

}  // namespace

void defineShellSymbols(rt::Library& lib) {
  definePreloader(lib);
  defineButtons(lib);
  defineBadges(lib);
  defineGamesPanel(lib);
  defineGamePage(lib);
  defineAdverts(lib);
  defineMain(lib);
}

}  // namespace art
