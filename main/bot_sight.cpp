#include "main/bot_sight.h"

#include <cmath>
#include <string_view>

#include "art/layout.h"
#include "main/console_names.h"

namespace game {

namespace {

// One label of the art to one value of a sight.
template <class E>
struct LabelOf {
  std::string_view label;
  E value;
};

template <class E, std::size_t N>
E byLabel(const rt::Clip* c, const LabelOf<E> (&table)[N], E otherwise) {
  if (!c) return otherwise;
  const std::string label = c->currentLabel();
  for (const auto& row : table)
    if (row.label == label) return row.value;
  return otherwise;
}

// The screen whose frame label the shell shows (the unlabelled preloader
// frames: the preloader).
Screen screenShown(const rt::Clip* shell) {
  if (!shell) return Screen::Preloader;
  const std::string label = shell->currentLabel();
  for (const screens::Row& row : screens::kScreens)
    if (!row.label.empty() && row.label == label) return row.screen;
  return Screen::Preloader;
}

constexpr LabelOf<Walker> kWalkerFrames[] = {
    {"walk", Walker::Walk},     {"turn", Walker::Turn}, {"look", Walker::Look},
    {"away", Walker::Away},     {"held", Walker::Held}, {"heldWalk", Walker::Held},
    {"heldAway", Walker::Held},
};
constexpr LabelOf<Peek> kPeekFrames[] = {
    {"idle", Peek::Idle}, {"shown", Peek::Shown}, {"away", Peek::Away}, {"exit", Peek::Away}};
constexpr LabelOf<Couple> kCoupleFrames[] = {
    {"idle", Couple::Idle}, {"kiss", Couple::Kiss}, {"caught", Couple::Caught}};

// A level's items stand in design units: the canvas is 0..1280 across.
bool onCanvas(double x, double halfWidth) {
  return x + halfWidth > 0 && x - halfWidth < layout::kCanvasWidth;
}

// A panel stands when it has arrived at its shown place (it slides there).
bool standsShown(const rt::DisplayObject* panel, layout::Place shown) {
  return panel && panel->shown() && std::abs(panel->x - shown.x) < 0.5 &&
         std::abs(panel->y - shown.y) < 0.5;
}

}  // namespace

rt::Rect canvasOnRoot(Session& session) {
  app::Shell& shell = session.shell();
  const rt::Point a = shell.localToGlobal({0, 0});
  const rt::Point b = shell.localToGlobal({layout::kCanvasWidth, layout::kCanvasHeight});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

Sight look(Session& session) {
  ConsoleNames names(session);
  Sight s;
  s.at = session.runtime().clock().now();
  auto* shell = dynamic_cast<rt::Clip*>(names.item("main"));
  s.screen = screenShown(shell);
  s.advert = names.item("ads.interstitial") != nullptr;
  if (s.screen == Screen::EasySelect || s.screen == Screen::DifficultSelect) {
    const int first = s.screen == Screen::EasySelect ? 1 : 5;
    for (int n = first; n < first + 4; ++n) {
      // An open badge shows its second frame and takes presses.
      auto* badge = dynamic_cast<rt::Clip*>(names.item("main.leve" + std::to_string(n)));
      s.badgeOpen[static_cast<std::size_t>(n - 1)] =
          badge && badge->shown() && badge->currentFrame() == 2;
    }
  }
  if (s.screen != Screen::Game) return s;
  rt::DisplayObject* level = names.item("level");
  if (!level) return s;
  auto clip = [level](std::string_view path) { return level->childAs<rt::Clip>(path); };

  const rt::Clip* couple = clip("char_mc");
  s.couple =
      couple && couple->shown() ? byLabel(couple, kCoupleFrames, Couple::Absent) : Couple::Absent;
  if (const rt::Clip* meter = clip("Loader_Mc")) s.meter = meter->currentFrame();
  for (const char* life : {"life1", "life2", "life3"})
    if (const rt::DisplayObject* icon = level->find(life); icon && icon->scaleX < 0.999)
      ++s.livesGone;
  const rt::DisplayObject* blocker = level->find("action_mc");
  s.blocked = blocker && blocker->shown();
  s.stagePanelUp = standsShown(level->find("level_pan"), layout::kPanelShown);
  s.failPanelUp = standsShown(level->find("levelfail"), layout::kPanelShown);
  s.homePanelUp = standsShown(level->find("home_p"), layout::kPanelShown);

  for (std::size_t i = 0; i < 6; ++i) {
    const rt::Clip* w = clip(kWalkerNames[i]);
    if (!w || !w->shown()) continue;
    WalkerSight& ws = s.walkers[i];
    ws.frame = byLabel(w, kWalkerFrames, Walker::Walk);
    const rt::DisplayObject* alert = w->child("alert_mc");
    ws.alert = alert && alert->shown();
    // Its drawing (and its tap area) reaches this far either side of its x.
    ws.inView = onCanvas(w->x, layout::kWalkerHalfWidth);
  }
  for (std::size_t side = 0; side < 2; ++side) {
    const rt::DisplayObject* mark = level->find(side == 0 ? "Redge_mc" : "Ledge_mc");
    s.edgeMark[side] = mark && mark->shown();
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const rt::Clip* p = clip(kPeekerNames[i]);
    s.peekers[i] = p && p->shown() ? byLabel(p, kPeekFrames, Peek::Idle) : Peek::Absent;
  }
  // The indicator rests (or stops on its last frame) parked beside the
  // canvas; its warning is the run on the canvas.
  if (const rt::Clip* ind = clip("indicator_mcc"); ind && ind->shown())
    s.announcing = ind->currentLabel() == "announce" && onCanvas(ind->x, 0);
  return s;
}

}  // namespace game
