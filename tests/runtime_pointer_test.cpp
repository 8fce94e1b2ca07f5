// The resting pointer (Stage::pointerTarget): what is under it as things
// move under it, and what a press and a release reach after the handlers
// before them changed the tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

using rt::EventType;

std::shared_ptr<rt::Clip> box(rt::DisplayObject& parent, std::string name, double x, double y,
                              double w, double h) {
  auto c = std::make_shared<rt::Clip>(std::move(name));
  c->x = x;
  c->y = y;
  c->addChild(std::make_shared<rt::Fill>(w, h, 0xFF808080, 0, name + "_fill"));
  parent.addChild(c);
  return c;
}

// A level as the game has it, the pointer resting on the couple at (640,
// 580): the scene's background, the couple (a button), a walker on its own
// path across the scene, and a HUD far from the pointer with a playing meter
// (a clip of 3 frames whose content changes).
struct Resting {
  rt::Runtime r;
  rt::Stage& st = r.stage();
  std::shared_ptr<rt::Clip> level = std::make_shared<rt::Clip>("level");
  std::shared_ptr<rt::Clip> background = box(*level, "background", 0, 0, 1280, 810);
  std::shared_ptr<rt::Clip> couple = box(*level, "couple", 560, 480, 160, 200);
  std::shared_ptr<rt::Clip> walker = box(*level, "walker", -200, 300, 80, 200);
  std::shared_ptr<rt::Clip> hud = std::make_shared<rt::Clip>("hud");
  std::shared_ptr<rt::Clip> meter = std::make_shared<rt::Clip>("meter");

  Resting() {
    st.addChild(level);
    couple->buttonMode = true;
    meter->setTotalFrames(3);
    meter->addContent(1, 1, [] { return std::make_shared<rt::Fill>(10, 40, 0xFF00FF00); });
    meter->addContent(2, 3, [] { return std::make_shared<rt::Fill>(20, 40, 0xFF00FF00); });
    meter->play();
    hud->addChild(meter);
    hud->x = 20;
    st.addChild(hud);
    st.pointerMove(640, 580);
  }
  std::string under() { return st.pointerTarget()->name; }
};

TEST(RestingPointer, AWalkerTweenedAcrossIsUnderItFromTheTickItArrives) {
  Resting s;
  s.walker->y = 450;  // its path passes in front of the couple
  rt::TweenVars v;
  v.x = 1280;
  v.ease = rt::Ease::Linear;
  s.r.tweens().to(*s.walker, 3, v);  // 1480 units in 90 ticks
  std::vector<std::string> seen;
  for (int tick = 0; tick < 90; ++tick) {
    s.r.advanceTicks(1);
    const std::string now = s.under();
    ASSERT_EQ(s.st.hitTest(640, 580)->name, now) << "tick " << tick;
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"couple", "walker", "couple"}));
}

TEST(RestingPointer, PressAndReleaseSeeWhatTheHandlersBeforeThemChanged) {
  // An Over handler puts a cover over the point: the press that came with
  // the pointer goes to the cover. A handler of that press hides it: the
  // release goes to what is under it then.
  Resting s;
  std::vector<std::string> log;
  std::shared_ptr<rt::Clip> cover;
  s.couple->on(EventType::Over, rt::Handler(&s.st, "cover", [&](rt::Event&) {
                 if (!cover) cover = box(s.st, "cover", 620, 560, 40, 40);
               }));
  s.st.on(EventType::Press, rt::Handler(&s.st, "press", [&](rt::Event& e) {
            log.push_back("press:" + e.target->name);
            if (e.target == cover.get()) cover->visible = false;
          }));
  s.st.on(EventType::Release, rt::Handler(&s.st, "release", [&](rt::Event& e) {
            log.push_back("release:" + e.target->name);
          }));
  s.st.pointerMove(0, 0);
  s.st.pointerDown(630, 570);
  s.st.pointerUp(630, 570);
  EXPECT_EQ(log, (std::vector<std::string>{"press:cover", "release:couple"}));
  EXPECT_TRUE(s.st.isHovered(s.couple.get()));
  EXPECT_FALSE(s.st.isHovered(cover.get()));
}

}  // namespace
