// The resting pointer: the display root keeps the hit test at the pointer
// (Stage::pointerTarget) and makes it again only when its answer can change.
// The kept answer must always be the one a fresh hit test gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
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

TEST(RestingPointer, OnlyAChangeThatCanReachThePointerAsksAgain) {
  struct Case {
    const char* name;
    std::function<void(Resting&)> change;
    const char* under;  // what is under the pointer after the change
    bool asked;         // whether a hit test was made again
  };
  const std::vector<Case> cases = {
      {"nothing", [](Resting&) {}, "couple", false},
      {"ticks of the meter far off", [](Resting& s) { s.r.advanceTicks(30); }, "couple", false},
      {"the walker on its path, clear of the point",
       [](Resting& s) { s.walker->x = 100, s.walker->y = 200; }, "couple", false},
      {"a text added and written far off",
       [](Resting& s) {
         auto t = std::make_shared<rt::TextField>("score");
         s.hud->addChild(t);
         s.st.pointerTarget();
         t->text = "12";
       },
       "couple", false},
      {"the background behind it taking no input",
       [](Resting& s) { s.background->mouseEnabled = false; }, "couple", false},
      {"a clip behind it playing under the point",
       [](Resting& s) {
         auto sky = std::make_shared<rt::Clip>("sky");
         sky->setTotalFrames(2);
         sky->addContent(1, 1, [] { return std::make_shared<rt::Fill>(1280, 810, 0xFF0000FF); });
         sky->addContent(2, 2, [] { return std::make_shared<rt::Fill>(1280, 700, 0xFF0000FF); });
         s.level->addChildAt(sky, 0);
         s.st.pointerTarget();
         s.r.advanceTicks(5);
       },
       "couple", false},
      {"the walker passing in front of the couple",
       [](Resting& s) { s.walker->x = 600, s.walker->y = 450; }, "walker", true},
      {"a button shown over the point", [](Resting& s) { box(s.st, "btn", 600, 560, 100, 50); },
       "btn", true},
      {"the couple taken off", [](Resting& s) { s.couple->removeFromParent(); }, "background",
       true},
      {"the couple hidden", [](Resting& s) { s.couple->visible = false; }, "background", true},
      {"the couple's art made smaller",
       [](Resting& s) { static_cast<rt::Fill&>(*s.couple->children()[0]).width = 50; },
       "background", true},
      {"the couple taking no input", [](Resting& s) { s.couple->mouseEnabled = false; },
       "background", true},
      {"the level moved", [](Resting& s) { s.level->x = 400; }, "background", true},
      {"the level keeping its children from being targets",
       [](Resting& s) { s.level->mouseChildren = false; }, "level", true},
      {"the level clipping its children",
       [](Resting& s) {
         s.level->clipChildren = true;
         s.level->clipRect = {0, 0, 100, 100};
       },
       "stage", true},
      {"the pointer becoming a finger", [](Resting& s) { s.st.hoverLooks = false; }, "couple",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resting s;
    ASSERT_EQ(s.under(), "couple");
    c.change(s);
    const std::uint64_t asking = s.st.pointerHitTests();
    EXPECT_EQ(s.under(), c.under);
    EXPECT_EQ(s.st.pointerHitTests() > asking, c.asked);
    EXPECT_EQ(s.st.hitTest(640, 580), s.st.pointerTarget());  // a fresh hit test agrees
    // Asked again at once, it makes none.
    const std::uint64_t made = s.st.pointerHitTests();
    s.st.pointerTarget();
    EXPECT_EQ(s.st.pointerHitTests(), made);
  }
}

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

// Random trees changed in every way that counts for a hit, the pointer
// resting or moving, a mouse or a finger: after each change, the kept
// answer is a fresh hit test's. Half the changes are to what is under the
// pointer or above it, and objects taken off come back elsewhere, so that
// the answer changes often.
TEST(PointerTarget, IsAlwaysAFreshHitTestsAnswer) {
  int kept = 0, answers = 0;  // over every seed
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rt::Runtime r;
    rt::Stage& st = r.stage();
    st.touchTargetSize = 60;
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
    auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    std::vector<std::shared_ptr<rt::DisplayObject>> all;  // everything made, on stage or not
    auto containers = [&] {
      std::vector<rt::DisplayObject*> out{&st};
      for (auto& o : all)
        if (o->onStage() && o->interactive()) out.push_back(o.get());
      return out;
    };
    auto place = [&](const std::shared_ptr<rt::DisplayObject>& o) {
      std::vector<rt::DisplayObject*> cs = containers();
      // A leaf right under the root would make the root the answer.
      if (!o->interactive()) cs.erase(cs.begin());
      rt::DisplayObject* parent = cs.empty() ? &st : cs[pick(cs.size())];
      if (parent == o.get() || (o->interactive() && parent != &st &&
                                [&] {
                                  for (auto* a = parent; a; a = a->parent())
                                    if (a == o.get()) return true;
                                  return false;
                                }()))
        parent = &st;
      if (!o->interactive() && parent == &st) return;
      parent->addChildAt(o, pick(parent->children().size() + 1));
    };
    auto make = [&] {
      const std::string n = "o" + std::to_string(all.size());
      std::shared_ptr<rt::DisplayObject> o;
      if (all.size() > 8 && pick(3) == 0) {
        o = std::make_shared<rt::Fill>(uniform(20, 120), uniform(20, 120), 0xFF000000, 0, n);
      } else {
        auto c = std::make_shared<rt::Clip>(n);
        c->setTotalFrames(2);
        c->stop();
        c->addContent(2, 2, [] { return std::make_shared<rt::Fill>(90, 90, 0xFFFF0000); });
        c->addChild(std::make_shared<rt::Image>("art", uniform(20, 100), uniform(20, 100)));
        o = c;
      }
      o->x = uniform(0, 150);
      o->y = uniform(0, 150);
      all.push_back(o);
      place(o);
    };
    for (int i = 0; i < 30; ++i) make();
    rt::Point p{100, 100};
    st.pointerMove(p.x, p.y);
    rt::DisplayObject* last = nullptr;
    for (int step = 0; step < 400; ++step) {
      std::vector<std::shared_ptr<rt::DisplayObject>> objs = all;
      if (pick(2) == 0) {
        objs.clear();
        for (rt::DisplayObject* at = st.hitTest(p.x, p.y); at && at != &st; at = at->parent())
          objs.push_back(at->self());
      }
      if (objs.empty()) objs = all;
      const std::shared_ptr<rt::DisplayObject> o = objs[pick(objs.size())];
      switch (pick(16)) {
        case 0: o->x = uniform(0, 150); break;
        case 1: o->y = uniform(0, 150); break;
        case 2: o->visible = !o->visible; break;
        case 3: o->mouseEnabled = !o->mouseEnabled; break;
        case 4: o->mouseChildren = !o->mouseChildren; break;
        case 5: o->touchTarget = !o->touchTarget; break;
        case 6: o->scaleX = pick(4) == 0 ? 0 : uniform(0.5, 2); break;
        case 7: o->rotation = pick(2) ? 0 : uniform(-30, 30); break;
        case 8:
          o->clipChildren = !o->clipChildren;
          o->clipRect = {uniform(-20, 60), uniform(-20, 60), uniform(10, 100), uniform(10, 100)};
          break;
        case 9:
          if (pick(2)) make(); else if (!o->onStage()) place(o);
          break;
        case 10: o->removeFromParent(); break;
        case 11:
          if (auto* parent = o->parent()) parent->addChildAt(o, pick(parent->children().size()));
          break;
        case 12:
          if (auto* c = dynamic_cast<rt::Clip*>(o.get())) c->gotoAndStop(c->currentFrame() == 1 ? 2 : 1);
          break;
        case 13:
          if (auto* f = dynamic_cast<rt::Fill*>(o.get())) f->width = uniform(20, 120);
          break;
        case 14:
          p = {uniform(20, 200), uniform(20, 200)};
          st.pointerMove(p.x, p.y);
          break;
        case 15: st.hoverLooks = pick(4) != 0; break;  // mostly a mouse
      }
      const std::uint64_t before = st.pointerHitTests();
      rt::DisplayObject* const fresh = st.hitTest(p.x, p.y);
      ASSERT_EQ(st.pointerTarget(), fresh) << "step " << step;
      kept += st.pointerHitTests() == before;
      answers += fresh != last;
      last = fresh;
    }
  }
  // The changes reach the answer often, and most leave it kept.
  EXPECT_GT(answers, 150);
  EXPECT_GT(kept, 24 * 100);
}

}  // namespace
