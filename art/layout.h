// Layout of the design canvas (1280 x 810 units): the places that the game's
// rules move items to. The art symbols put every item at its start place; the
// rules slide or set items to the places below. One table serves all scenes.
#pragma once

#include <string_view>

namespace layout {

struct Place {
  double x, y;
};

inline constexpr double kCanvasWidth = 1280;
inline constexpr double kCanvasHeight = 810;

// HUD places (the end of the first stage's entrance, and the instant placement).
inline constexpr Place kLoaderHud{440, 14};       // Loader_Mc, 400 x 70 meter
inline constexpr Place kLifeHud[3] = {{36, 20}, {106, 20}, {176, 20}};  // life1..3, 60 x 56
inline constexpr Place kTboxHud{36, 92};          // tbox, 200 x 64
inline constexpr Place kTimerTextHud{36, 100};    // timer_txt, 200 x 50 box
inline constexpr Place kHomeHud{1062, 18};        // home_mc, 64 x 64
inline constexpr Place kMuteHud{1136, 18};        // mute_mc, 64 x 64
inline constexpr Place kPauseHud{1210, 18};       // pause_mc, 64 x 64 (right edge 1274)

// Where the same items stand in the layout before the entrance slides them in.
inline constexpr Place kLoaderStart{440, -120};
inline constexpr Place kLifeStart[3] = {{36, -100}, {106, -100}, {176, -100}};
inline constexpr Place kTboxStart{-260, 92};
inline constexpr Place kTimerTextStart{-260, 100};
inline constexpr Place kHomeStart{1062, -100};
inline constexpr Place kMuteStart{1136, -100};
inline constexpr Place kPauseStart{1210, -100};

// The couple's halves walk in from the sides to stand side by side.
inline constexpr Place kBoyStart{-260, 0};   // offsets from the couple's place, x only
inline constexpr Place kGirlStart{1540, 0};

// Panels: 640 x 440, drawn from their top-left corner. "Shown" is centred.
inline constexpr Place kPanelShown{320, 185};
inline constexpr Place kPanelRest{320, -700};     // above the canvas (where panels start)
inline constexpr Place kPanelBelow{320, 900};     // below the canvas (where panels go away)
inline constexpr Place kTimeUpShown{340, 300};    // timeUp_mc banner, 600 x 200
inline constexpr Place kTimeUpRest{340, -400};
inline constexpr double kTimeUpGoneY = -900;      // the banner leaves upwards to here
inline constexpr Place kStagePanelShown{320, 185};  // shell's stage_mc
inline constexpr Place kStagePanelRest{320, -700};
inline constexpr Place kStagePanelBelow{320, 900};
// Every panel above slides between its places in this time, s.
inline constexpr double kPanelSlideSeconds = 1.0;

// Where the couple sits (x) in every scene, and where its walking halves
// arrive (their own drawings sit either side of it).
inline constexpr double kCoupleX = 640;

// Indicator spots of the peekers man1..man3 of scenes 2-4 (the peekers stand
// there), and the indicator's parking place right of the canvas.
inline constexpr Place kPeekerSpots[3][3] = {
    {{1052.05, 248.7}, {718, 104.85}, {298.55, 246.75}},
    {{1230.75, 192.15}, {54.85, 192.15}, {1001.85, 217.25}},
    {{1071.7, 413.75}, {633.75, 77.75}, {1007.3, 235.95}},
};
inline constexpr Place kIndicatorParking{1477.5, 379};

// A passer-by's drawing reaches this far either side of its x (its press
// area's half width): farther out than this beyond an edge, it is out of the
// picture.
inline constexpr double kWalkerHalfWidth = 70;

// The class of each level's stage-complete panel, levels 1..8. The art gives
// each the same drawing; the behaviour is one class with a row per level.
inline constexpr std::string_view kStagePanelClass[8] = {
    "sfrdsfdsfd_424", "are_422", "awewt_420", "sfdrghftrdu7t68_418",
    "q4rs_416", "ctrey_292", "dfws6rk7_211", "_4re4cyj_162"};

// The more-games panel (600 x 700) on the title screen.
inline constexpr Place kGamesPanelShown{340, 55};
inline constexpr double kGamesPanelHiddenY = 1500;  // below the canvas, where it rests hidden

}  // namespace layout
