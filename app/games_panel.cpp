#include "app/games_panel.h"

#include "art/layout.h"
#include "platform/browser.h"
#include "runtime/json.h"
#include "settings.h"

namespace app {

GamesPanel::GamesPanel(Services& services) : services_(services) {
  fields_.add("movePanVar", &movePanVar);
  fields_.add("linkArray", rt::JsonGetter([this] {
                std::string out = "[";
                for (std::size_t i = 0; i < linkArray.size(); ++i)
                  out += (i ? "," : "") + rt::jsonString(linkArray[i]);
                return out + "]";
              }));
  // Set-up runs once the panel's parts exist (its first frame).
  addFrameScript(1, [this] { setUp(); });
}

void GamesPanel::setUp() {
  movePanVar = false;
  linkArray.assign(1, std::string());
  for (std::string_view url : settings::kMoreGamesUrls) linkArray.emplace_back(url);
  auto* up = find("up_mc");
  auto* down = find("down_mc");
  if (up) up->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::upFun));
  if (down) down->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::downFun));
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
  for (int i = 1; i <= 17; ++i) {
    if (auto* link = find("clip_mc.link" + std::to_string(i))) {
      link->buttonMode = true;
      link->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::linkAddFun));
    }
  }
  if (auto* close = find("close_mc")) {
    close->buttonMode = true;
    close->on(rt::EventType::Press, rt::Handler(this, &GamesPanel::closeBtnFun));
  }
}

void GamesPanel::scrollTo(double y) {
  auto* column = find("clip_mc");
  movePanVar = true;
  rt::TweenVars v;
  v.y = y;
  v.onComplete = [this] { endPanFun(); };
  runtime().tweens().to(*column, kMoveSeconds, std::move(v));
}

void GamesPanel::endPanFun() { movePanVar = false; }

void GamesPanel::upFun(rt::Event&) {
  auto* column = find("clip_mc");
  auto* up = find("up_mc");
  auto* down = find("down_mc");
  if (!column || !up || !down) return;
  const double y = column->y;  // before this press's move
  if (y > -1000 && !movePanVar) {
    down->visible = true;
    scrollTo(y - kStep);
  }
  if (y < -900) {
    down->visible = true;
    up->visible = false;
  }
}

void GamesPanel::downFun(rt::Event&) {
  auto* column = find("clip_mc");
  auto* up = find("up_mc");
  auto* down = find("down_mc");
  if (!column || !up || !down) return;
  const double y = column->y;
  if (y < 1030 && !movePanVar) {
    up->visible = true;
    scrollTo(y + kStep);
  }
  if (y > 1000) {
    down->visible = false;
    up->visible = true;
  }
}

void GamesPanel::linkAddFun(rt::Event& e) {
  const std::string& n = e.currentTarget->name;
  std::size_t i = n.find_last_not_of("0123456789");
  if (i == std::string::npos || i + 1 >= n.size()) return;
  std::size_t k = std::stoul(n.substr(i + 1));
  if (k >= 1 && k < linkArray.size()) services_.browser.open(linkArray[k]);
}

void GamesPanel::closeBtnFun(rt::Event&) {
  rt::TweenVars v;
  v.y = layout::kGamesPanelHiddenY;
  runtime().tweens().to(*this, 0.7, std::move(v));
}

}  // namespace app
