/*
 * Runs a scrolling column of links and its two arrows. Set-up waits for the first frame, then
 * binds the press handlers and starts the arrows pulsing. An arrow press reads the column's
 * current y and may start a tween through scrollTo, which raises the scrolling flag; the tween's
 * completion lowers it through endScroll, so presses in between start no second move. A link press
 * turns the digits in the button's name into an index into the address list.
 */
#include "app/games_panel.h"

#include "art/layout.h"
#include "platform/services/browser.h"
#include "runtime/json.h"
#include "settings.h"

namespace app {

namespace {

// The column's limits, read at the y it has when an arrow is pressed.
constexpr double kUpMovesAbove = -1000;        // an up move starts only while y is above this
constexpr double kUpArrowHidesBelow = -900;    // and the up arrow hides below this
constexpr double kDownMovesBelow = 1030;       // a down move starts only while y is below this
constexpr double kDownArrowHidesAbove = 1000;  // and the down arrow hides above this

}  // namespace

GamesPanel::GamesPanel(Services& services) : services_(services) {
  fields_.add("movePanVar", &scrolling);
  fields_.add("linkArray", rt::JsonGetter([this] {
                std::string out = "[";
                for (std::size_t i = 0; i < links.size(); ++i)
                  out += (i ? "," : "") + rt::jsonString(links[i]);
                return out + "]";
              }));
  // Set-up runs once the panel's parts exist (its first frame).
  addFrameScript(1, [this] { setUp(); });
}

void GamesPanel::setUp() {
  scrolling = false;
  // The empty entry at index 0 makes link numbers and indexes agree: link1 opens links[1].
  links.assign(1, std::string());
  for (std::string_view url : settings::kMoreGamesUrls) links.emplace_back(url);
  auto* up = find("up_mc");
  auto* down = find("down_mc");
  if (up) up->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::scrollUp));
  if (down) down->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::scrollDown));
  for (rt::DisplayObject* arrow : {up, down}) {
    if (!arrow) continue;
    arrow->buttonMode = true;
    rt::TweenVars v;
    v.scaleX = 1.2;
    v.scaleY = 1.2;
    v.yoyoForever = true;
    v.repeatDelay = 0.2;
    runtime().tweens().to(*arrow, 0.5, std::move(v));
  }
  if (down) down->visible = false;
  for (int i = 1; i <= kLinks; ++i) {
    if (auto* link = find("clip_mc.link" + std::to_string(i))) {
      link->buttonMode = true;
      link->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::openLink));
    }
  }
  if (auto* close = find("close_mc")) {
    close->buttonMode = true;
    close->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::slideAway));
  }
}

void GamesPanel::scrollTo(double y) {
  // No null check is needed here because both callers return early when clip_mc is not found.
  auto* column = find("clip_mc");
  scrolling = true;
  rt::TweenVars v;
  v.y = y;
  v.onComplete = [this] { endScroll(); };
  runtime().tweens().to(*column, kMoveSeconds, std::move(v));
}

void GamesPanel::endScroll() { scrolling = false; }

void GamesPanel::scrollUp(rt::Event&) {
  auto* column = find("clip_mc");
  auto* up = find("up_mc");
  auto* down = find("down_mc");
  if (!column || !up || !down) return;
  const double y = column->y;  // before this press's move
  if (y > kUpMovesAbove && !scrolling) {
    down->visible = true;
    scrollTo(y - kStep);
  }
  // Tested against the y from before the move: a press at y -950 still sends the column to -1112
  // and hides the up arrow at once.
  if (y < kUpArrowHidesBelow) {
    down->visible = true;
    up->visible = false;
  }
}

void GamesPanel::scrollDown(rt::Event&) {
  auto* column = find("clip_mc");
  auto* up = find("up_mc");
  auto* down = find("down_mc");
  if (!column || !up || !down) return;
  const double y = column->y;
  if (y < kDownMovesBelow && !scrolling) {
    up->visible = true;
    scrollTo(y + kStep);
  }
  if (y > kDownArrowHidesAbove) {
    down->visible = false;
    up->visible = true;
  }
}

void GamesPanel::openLink(rt::Event& e) {
  const std::string& n = e.currentTarget->name;
  // For link12 the last non-digit is at index 3, so the number is read from index 4 and gives 12.
  // Names without a trailing number, or made only of digits, are ignored.
  std::size_t i = n.find_last_not_of("0123456789");
  if (i == std::string::npos || i + 1 >= n.size()) return;
  std::size_t k = std::stoul(n.substr(i + 1));
  if (k >= 1 && k < links.size()) services_.browser.open(links[k]);
}

void GamesPanel::slideAway(rt::Event&) {
  rt::TweenVars v;
  v.y = layout::kGamesPanelHiddenY;
  runtime().tweens().to(*this, kSlideSeconds, std::move(v));
}

}  // namespace app
