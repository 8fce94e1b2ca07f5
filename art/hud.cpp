// The heads-up display of every level and its panels, as symbol tables: the
// input blocker, the kiss meter, the life hearts, the countdown box and texts,
// the home / mute / pause buttons, the stage-complete and fail panels, the
// time-up banner, the home confirmation and the pause overlay.
//
// hudItems() places them, front-most last, at the start places of art/layout.h
// (the rules slide them to their HUD and shown places). HUD buttons and hearts
// are drawn from their top-left corner, as the layout gives them; buttons on
// panels are centred on their own origin. Units are design units.
#include <algorithm>
#include <string>

#include "art/art.h"
#include "art/frames.h"
#include "art/layout.h"
#include "art/style.h"

namespace art {

namespace {

using rt::Item;
using rt::Symbol;
using rt::TextItem;
using namespace style;

// The kiss meter's frames: 1 is empty, frame n shows (n - 1) / 89 of the fill,
// so that frame 90, where the stage is won, shows it full (and so do the
// frames after it, which a meter can reach on its completing tick).
using frames::kMeterEmpty;
using frames::kMeterFrames;
using frames::kMeterFull;

void append(std::vector<Item>& to, std::vector<Item> more) {
  for (Item& it : more) to.push_back(std::move(it));
}

// ---------------------------------------------------------------- meter

Symbol kissMeter() {
  // The track's inner groove is x 60..386, y 20..48 of the 400 x 70 art; the
  // filling runs from x 62 and keeps round ends at every length.
  constexpr double x0 = 62, y0 = 20, full = 324, h = 28, cap = 14;
  Symbol s;
  s.frames = kMeterFrames;
  s.playing = false;
  s.items.push_back(rt::image("ui_meter_back", 0, 0, 400, 70));
  for (int f = kMeterEmpty + 1; f <= kMeterFrames; ++f) {
    const double len = full * std::min(1.0, (f - 1.0) / (kMeterFull - 1));
    const double c = std::min(cap, len / 2);
    s.items.push_back(rt::frame(rt::image("ui_meter_fill_l", x0, y0, c, h), f));
    if (len > 2 * cap)
      s.items.push_back(rt::frame(rt::image("ui_meter_fill_m", x0 + cap, y0, len - 2 * cap, h), f));
    s.items.push_back(rt::frame(rt::image("ui_meter_fill_r", x0 + len - c, y0, c, h), f));
  }
  s.items.push_back(rt::image("ui_meter_front", 0, 0, 400, 70));
  return s;
}

// ---------------------------------------------------------------- panels

Symbol stagePanel() {
  std::vector<Item> items = {rt::image("ui_panel", 0, 0, 640, 440)};
  append(items, ribbon("ui_ribbon_gold", 10, -52, "Stage clear!", 54));
  append(items, {rt::image("ui_medal", 44, 92, 180, 189),
                 label("", 244, 88, 370, 44, "Your score", 32, "Comfortaa-Bold", kInk, 0),
                 label("score_txt", 244, 126, 370, 100, "0", 88, "Lobster", kPink, kWhite),
                 label("", 244, 224, 370, 70, "Seconds left count\nas a bonus", 27,
                       "Quicksand-Bold", kRose, 0),
                 rt::place("next_btn", "BtnNext", 320, 360)});
  return still(std::move(items), frames::kStagePanelRefresh);  // the same drawing on both
}

// Frame 1 serves every failure but scene 1's time-up (frame 2): three catches,
// and in the other scenes the time-up after its banner. Its words fit both.
Symbol failPanel() {
  using frames::kFailFace;
  using frames::kTimeUpFace;
  std::vector<Item> items = {rt::image("ui_panel", 0, 0, 640, 440)};
  for (Item& it : ribbon("ui_ribbon_red", 10, -52, "Try again!", 58))
    items.push_back(rt::frame(it, kFailFace));
  for (Item& it : ribbon("ui_ribbon_purple", 10, -52, "Time's up!", 58))
    items.push_back(rt::frame(it, kTimeUpFace));
  append(items,
         {rt::frame(rt::image("ui_face_caught", 36, 96, 200, 180), kFailFace),
          rt::frame(label("", 244, 98, 370, 60, "So close!", 46, "Lobster", kInk, 0), kFailFace),
          rt::frame(label("", 244, 150, 370, 74, "Kiss while nobody looks\nand beat the clock.", 27,
                          "Quicksand-Bold", kRose, 0),
                    kFailFace),
          // The rule a caught player most needs: the tap that stops a watcher.
          // (The "!" and the words stand as one group in the middle of the column.)
          rt::frame(rt::image("ui_hint_disc3", 306, 232, 52, 52), kFailFace),
          rt::frame(rt::image("char_fx_bang", 316, 234, 32, 34), kFailFace),
          rt::frame(withMouseWords(label("", 362, 226, 232, 66, "Tap a watcher\nwho saw you!", 27,
                                         "Comfortaa-Bold", kInk, 0),
                                   "Click a watcher\nwho saw you!"),
                    kFailFace),
          rt::frame(rt::image("ui_face_timeup", 36, 96, 200, 180), kTimeUpFace),
          rt::frame(label("", 244, 104, 370, 60, "Out of time!", 46, "Lobster", kInk, 0),
                    kTimeUpFace),
          rt::frame(label("", 244, 162, 370, 76, "Fill the kiss meter\nbefore the clock runs out.",
                          27, "Quicksand-Bold", kRose, 0),
                    kTimeUpFace),
          rt::place("try_btn", "BtnTry", 320, 360)});
  return still(std::move(items), kTimeUpFace);  // the time-up face is the last
}

Symbol timeUpBanner() {
  return still({rt::image("ui_banner_timeup", 0, 0, 600, 200),
                rt::image("ui_face_timeup", 28, 26, 160, 144),
                label("", 190, 28, 390, 100, "Time's up!", 82, "Lobster", kPink, kWhite),
                label("", 190, 120, 390, 42, "The clock beat the lovebirds", 27, "Quicksand-Bold",
                      kInk, 0)});
}

Symbol homePanel() {
  std::vector<Item> items = {rt::image("ui_panel", 0, 0, 640, 440)};
  append(items, ribbon("ui_ribbon_purple", 10, -52, "Leave the level?", 50));
  append(items, {rt::image("ui_door", 36, 96, 200, 180),
                 label("", 244, 104, 370, 60, "Back to the title?", 40, "Lobster", kInk, 0),
                 label("", 244, 162, 370, 76, "The stage you are playing\nwill end here.", 27,
                       "Quicksand-Bold", kRose, 0),
                 rt::place("yes_btn", "BtnYes", 196, 360), rt::place("no_btn", "BtnNo", 444, 360)});
  return still(std::move(items));
}

Symbol pauseOverlay() {
  std::vector<Item> items = {rt::fill(0, 0, kW, kH, 0xB82A1030)};
  append(items, ribbon("ui_ribbon_purple", 330, 150, "Paused", 60));
  append(items, {rt::place("pause_btngea", "BtnResume", kW / 2, 420),
                 withMouseWords(label("", 0, 530, kW, 50, "Tap to play on", 32, "Comfortaa-Bold",
                                      kWhite, kInk),
                                "Click to play on")});
  return still(std::move(items));
}

}  // namespace

void defineHudSymbols(rt::Library& lib) {
  lib.define("InputBlocker", still({rt::fill(0, 0, kW, kH, 0x00000000)}));
  lib.define("KissMeter", kissMeter());
  lib.define("LifeHeart", still({rt::image("ui_life_heart", 0, 0, 60, 56)}));
  lib.define("TimerBox", still({rt::image("ui_timer_box", 0, 0, 200, 64)}));
  lib.define("BtnHome", smallButton(still({rt::image("ui_btn_home", 0, 0, 64, 64)})));
  lib.define("BtnPause", smallButton(still({rt::image("ui_btn_pause", 0, 0, 64, 64)})));
  lib.define("BtnResume", still({rt::image("ui_btn_resume", -90, -90, 180, 180)}));
  lib.define("BtnNext", pillButton("ui_btn_next", 280, 96, "Next", 50));
  lib.define("BtnTry", pillButton("ui_btn_try", 280, 96, "Try again", 46));
  lib.define("BtnYes", pillButton("ui_btn_yes", 210, 88, "Yes", 46));
  lib.define("BtnNo", pillButton("ui_btn_no", 210, 88, "No", 46));

  // The stage-complete panel. Each level's panel class (the behaviour that
  // fills in the score) carries the same artwork under its own name.
  const Symbol panel = stagePanel();
  for (std::string_view cls : layout::kStagePanelClass) lib.define(std::string(cls), panel);
  lib.define("FailPanel", failPanel());
  lib.define("TimeUpBanner", timeUpBanner());
  lib.define("HomePanel", homePanel());
  lib.define("PauseOverlay", pauseOverlay());
}

std::vector<rt::Item> hudItems(int level) {
  using namespace layout;
  Item blocker = rt::place("action_mc", "InputBlocker", 0, 0);
  blocker.visible = false;
  Item pause = rt::place("pauseBg_mc", "PauseOverlay", 0, 0);
  pause.visible = false;

  TextItem timer;
  timer.font = "Comfortaa-Bold";
  timer.size = 32;
  timer.color = kWhite;
  timer.outline = kInk;
  timer.align = rt::Align::Center;
  timer.width = 200;
  timer.height = 50;
  TextItem playTime = timer;
  playTime.font = "Quicksand-Bold";
  playTime.size = 27;
  playTime.width = 100;
  playTime.height = 40;
  playTime.text = "00:00";

  std::vector<Item> items = {
      blocker,
      rt::place("Loader_Mc", "KissMeter", kLoaderStart.x, kLoaderStart.y),
  };
  for (int i = 0; i < 3; ++i)
    items.push_back(rt::place("life" + std::to_string(i + 1), "LifeHeart", kLifeStart[i].x,
                              kLifeStart[i].y));
  // The play-time readout stands under the buttons, in its own little pill.
  constexpr double pillX = 1134, pillY = 92;
  append(items, {rt::place("tbox", "TimerBox", kTboxStart.x, kTboxStart.y),
                 rt::text("timer_txt", kTimerTextStart.x, kTimerTextStart.y, timer),
                 rt::image("ui_time_pill", pillX, pillY, 140, 40),
                 rt::text("time_txt", pillX + 36, pillY, playTime),
                 rt::place("home_mc", "BtnHome", kHomeStart.x, kHomeStart.y),
                 rt::place("mute_mc", "MuteButton", kMuteStart.x, kMuteStart.y),
                 rt::place("pause_mc", "BtnPause", kPauseStart.x, kPauseStart.y),
                 rt::place("level_pan", std::string(kStagePanelClass[level - 1]), kPanelRest.x, kPanelRest.y),
                 rt::place("levelfail", "FailPanel", kPanelRest.x, kPanelRest.y),
                 rt::place("timeUp_mc", "TimeUpBanner", kTimeUpRest.x, kTimeUpRest.y),
                 rt::place("home_p", "HomePanel", kPanelRest.x, kPanelRest.y),
                 pause});
  return items;
}

}  // namespace art
