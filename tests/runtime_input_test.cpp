// Pointer input, handler identity and lifetime, and the display root's events.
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
  c->addChild(std::make_shared<rt::Fill>(w, h, 0xFF808080));
  parent.addChild(c);
  return c;
}

// back (0..400) | panel (100..300) holding btn (110..160) | front (250..350),
// no handlers | hidden (0..90), invisible | caption (110..140), a text field.
struct Scene : ::testing::Test {
  rt::Runtime r;
  rt::Stage& st = r.stage();
  std::shared_ptr<rt::Clip> back = box(st, "back", 0, 0, 400, 400);
  std::shared_ptr<rt::Clip> panel = box(st, "panel", 100, 100, 200, 200);
  std::shared_ptr<rt::Clip> btn = box(*panel, "btn", 10, 10, 50, 50);
  std::shared_ptr<rt::Clip> front = box(st, "front", 250, 250, 100, 100);
  std::shared_ptr<rt::Clip> hidden = box(st, "hidden", 0, 0, 90, 90);
  std::vector<std::string> log;

  void SetUp() override {
    hidden->visible = false;
    auto caption = std::make_shared<rt::TextField>("caption");
    caption->x = caption->y = 110;
    caption->width = caption->height = 30;
    st.addChild(caption);
  }
  void listen(rt::DisplayObject& o, EventType t, const std::string& tag) {
    o.on(t, rt::Handler(this, tag, [this, tag](rt::Event& e) {
           log.push_back(tag + ":" + e.currentTarget->name + "<" + e.target->name);
         }));
  }
};

TEST_F(Scene, HitTestPicksTheTopMostVisibleContainer) {
  struct Case {
    double x, y;
    const char* target;
  };
  const Case cases[] = {
      {120, 120, "btn"},    // under a text field that takes no input
      {200, 200, "panel"},  // panel's own shape, behind its button
      {270, 270, "front"},  // front covers part of the panel
      {20, 20, "back"},     // the hidden item in front is skipped
      {350, 120, "back"},
      {500, 500, "stage"},  // nothing: the root
  };
  for (const Case& c : cases)
    EXPECT_EQ(st.hitTest(c.x, c.y)->name, c.target) << c.x << "," << c.y;
  panel->scaleX = panel->scaleY = 2;  // btn now covers 120..220
  EXPECT_EQ(st.hitTest(215, 215)->name, "btn");
  // Shrunk to nothing on one axis (a life icon that has shrunk away), an item
  // covers no point, not even its own origin.
  front->scaleX = 0;
  EXPECT_EQ(st.hitTest(250, 270)->name, "panel");
  EXPECT_EQ(st.hitTest(20, 20)->name, "back");
  front->scaleX = 1;
  btn->scaleY = 0;
  EXPECT_EQ(st.hitTest(215, 215)->name, "panel");
}

TEST_F(Scene, PressBubblesAndAFrontItemSwallowsIt) {
  for (auto* o : {(rt::DisplayObject*)btn.get(), (rt::DisplayObject*)panel.get(),
                  (rt::DisplayObject*)back.get(), (rt::DisplayObject*)&st})
    listen(*o, EventType::Press, "press");
  listen(*hidden, EventType::Press, "press");
  struct Case {
    double x, y;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {120, 120, {"press:btn<btn", "press:panel<btn", "press:stage<btn"}},
      {270, 270, {"press:stage<front"}},  // front has no handler, the panel is not reached
      {20, 20, {"press:back<back", "press:stage<back"}},
  };
  for (const Case& c : cases) {
    log.clear();
    st.pointerDown(c.x, c.y);
    st.pointerUp(c.x, c.y);
    EXPECT_EQ(log, c.want) << c.x << "," << c.y;
  }
}

TEST_F(Scene, RootGetsEveryReleaseAndClickNeedsDownAndUpOnTheItem) {
  listen(st, EventType::Release, "up");
  listen(*btn, EventType::Release, "up");
  listen(*btn, EventType::Click, "click");
  listen(*panel, EventType::Click, "click");
  struct Case {
    double downX, downY, upX, upY;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {120, 120, 125, 125, {"up:btn<btn", "up:stage<btn", "click:btn<btn", "click:panel<btn"}},
      {120, 120, 500, 500, {"up:stage<stage"}},  // dragged off: no click
      {500, 500, 120, 120, {"up:btn<btn", "up:stage<btn"}},
      {270, 270, 280, 280, {"up:stage<front"}},
  };
  for (const Case& c : cases) {
    log.clear();
    st.pointerDown(c.downX, c.downY);
    EXPECT_TRUE(st.pointerIsDown());
    st.pointerUp(c.upX, c.upY);
    EXPECT_FALSE(st.pointerIsDown());
    EXPECT_EQ(log, c.want) << c.downX << "," << c.downY << " -> " << c.upX << "," << c.upY;
  }
}

TEST_F(Scene, OverAndOutFollowTheContainersUnderThePointer) {
  for (auto* o : {(rt::DisplayObject*)btn.get(), (rt::DisplayObject*)panel.get()}) {
    listen(*o, EventType::Over, "over");
    listen(*o, EventType::Out, "out");
  }
  struct Step {
    double x, y;
    std::vector<std::string> want;
  };
  const Step steps[] = {
      {120, 120, {"over:panel<panel", "over:btn<btn"}},
      {130, 130, {}},
      {200, 200, {"out:btn<btn"}},
      {270, 270, {"out:panel<panel"}},  // front covers the panel
      {150, 150, {"over:panel<panel", "over:btn<btn"}},
      {500, 500, {"out:btn<btn", "out:panel<panel"}},
  };
  for (const Step& s : steps) {
    log.clear();
    st.pointerMove(s.x, s.y);
    EXPECT_EQ(log, s.want) << s.x << "," << s.y;
  }
}

// A HUD's row of small buttons, as the game has it: home, mute and pause, 64
// units square, 10 apart, over a scene that takes presses, and a banner in
// front that reaches over the row's lower edge. The root's touch size is 100
// units, so each button takes a finger's presses over 100 x 100 about its
// middle (18 units on either side of its art) but only 37 units sideways of
// its middle, where the neighbour's share begins.
struct FingerRow : ::testing::Test {
  rt::Runtime r;
  rt::Stage& st = r.stage();
  std::shared_ptr<rt::Clip> scene = box(st, "scene", 0, 0, 1280, 810);
  std::shared_ptr<rt::Clip> hud = std::make_shared<rt::Clip>("hud");
  std::shared_ptr<rt::Clip> home = box(*hud, "home", 1062, 18, 64, 64);
  std::shared_ptr<rt::Clip> mute = box(*hud, "mute", 1136, 18, 64, 64);
  std::shared_ptr<rt::Clip> pause = box(*hud, "pause", 1210, 18, 64, 64);
  std::shared_ptr<rt::Clip> banner;

  void SetUp() override {
    st.addChild(hud);
    banner = box(st, "banner", 1000, 90, 280, 50);  // in front of the row's squares
    for (auto* b : {home.get(), mute.get(), pause.get()}) b->touchTarget = true;
    st.touchTargetSize = 100;
    st.hoverLooks = false;  // a finger
  }
  std::vector<std::string> log;

  std::string at(double x, double y) { return st.hitTest(x, y)->name; }
  void listen(rt::DisplayObject& o, EventType t, const std::string& tag) {
    o.on(t, rt::Handler(this, tag + o.name, [this, tag](rt::Event& e) {
           log.push_back(tag + ":" + e.currentTarget->name + "<" + e.target->name);
         }));
  }
};

TEST_F(FingerRow, AFingerReachesASmallButtonAroundItsArtAndAMouseOnlyOnIt) {
  struct Case {
    double x, y;
    const char* finger;  // what a finger's press reaches
    const char* mouse;   // and a mouse's
  };
  const Case cases[] = {
      {1242, 50, "pause", "pause"},     // the middle of the art
      {1242, 5, "pause", "scene"},      // 13 above the art, inside the square
      {1242, 86, "pause", "scene"},     // 4 below it
      {1279, 50, "pause", "scene"},     // right of it, to the screen's edge
      {1242, -1, "stage", "stage"},     // above the square (and the screen)
      {1242, 89, "pause", "scene"},     // the square's last row ...
      {1242, 100, "banner", "banner"},  // ... and an item in front keeps its presses
      {1050, 50, "home", "scene"},      // left of home, 12 from its art
      {1010, 50, "scene", "scene"},     // past home's square
      {1204, 50, "mute", "scene"},      // in the gap: mute's middle (1168) is nearer
      {1206, 50, "pause", "scene"},     // pause's (1242) is nearer
      {1130, 10, "home", "scene"},      // the gap between home and mute, nearer home
  };
  for (const Case& c : cases) {
    st.hoverLooks = false;
    EXPECT_EQ(at(c.x, c.y), c.finger) << "finger at " << c.x << "," << c.y;
    st.hoverLooks = true;
    EXPECT_EQ(at(c.x, c.y), c.mouse) << "mouse at " << c.x << "," << c.y;
  }
  // No touch size (a host that has set none): the art alone, for a finger too.
  st.hoverLooks = false;
  st.touchTargetSize = 0;
  EXPECT_EQ(at(1242, 5), "scene");
}

TEST_F(FingerRow, TheSquareIsInScreenUnitsAndFollowsWhatTheButtonShows) {
  // The HUD drawn at half size: the art is 32 units, its square still 100.
  hud->scaleX = hud->scaleY = 0.5;
  const rt::Rect sq = st.touchBounds(*pause);
  EXPECT_DOUBLE_EQ(sq.w, 100);
  EXPECT_DOUBLE_EQ(sq.h, 100);
  EXPECT_DOUBLE_EQ(sq.x + sq.w / 2, 621);  // the middle of the art (605..637)
  EXPECT_DOUBLE_EQ(sq.y + sq.h / 2, 25);
  EXPECT_EQ(at(621, 70), "pause");   // 29 below the art
  EXPECT_EQ(at(650, 25), "pause");   // 13 right of it, where no neighbour's square reaches
  // A box larger than the touch size keeps its own extent; an item that is
  // no touch target has its drawn box.
  st.touchTargetSize = 20;
  EXPECT_DOUBLE_EQ(st.touchBounds(*pause).w, 32);
  EXPECT_DOUBLE_EQ(st.touchBounds(*scene).w, 1280);
  st.touchTargetSize = 100;
  // Hidden, or in a container that keeps its children from being targets,
  // the button takes nothing around its art.
  pause->visible = false;
  EXPECT_EQ(at(650, 25), "scene");
  pause->visible = true;
  hud->mouseChildren = false;
  EXPECT_EQ(at(650, 25), "scene");
  EXPECT_EQ(at(621, 25), "hud");  // its art still reaches the container
}

TEST_F(FingerRow, APressOnATargetsOwnArtStaysWithIt) {
  // A wide button next to a small one: a point of the wide one's art lies
  // nearer the small one's middle, inside its square, and still goes to the
  // wide one. The small one is in front, so its square is met first.
  auto wide = box(st, "wide", 100, 400, 200, 60);
  auto small = box(st, "small", 310, 420, 20, 20);
  wide->touchTarget = small->touchTarget = true;
  EXPECT_EQ(at(295, 430), "wide");   // wide's art, 25 from small's middle
  EXPECT_EQ(at(305, 430), "small");  // off both arts, small's square
}

TEST_F(FingerRow, APressAndReleaseInTheSquareClickTheButtonAndHoldItsLook) {
  listen(*pause, EventType::Press, "press");
  listen(*pause, EventType::Click, "click");
  st.pointerDown(1242, 86);
  EXPECT_EQ(st.buttonLook(*pause), rt::Stage::ButtonLook::Held);
  st.pointerUp(1244, 88);
  EXPECT_EQ(log, (std::vector<std::string>{"press:pause<pause", "click:pause<pause"}));
  // Neighbours each get their own: a finger on each side of the halfway line.
  listen(*mute, EventType::Press, "press");
  log.clear();
  for (double x : {1203.0, 1207.0, 1160.0, 1250.0}) {
    st.pointerDown(x, 88);
    st.pointerUp(x, 88);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"press:mute<mute", "press:pause<pause", "click:pause<pause",
                                           "press:mute<mute", "press:pause<pause",
                                           "click:pause<pause"}));
}

struct Counter : rt::Clip {
  int n = 0;
  void hit(rt::Event&) { ++n; }
  void hit0() { ++n; }
};

TEST(Handlers, BindingIsIdempotentAndUnbindingTheUnboundChangesNothing) {
  rt::Runtime r;
  auto c = std::make_shared<Counter>();
  c->addChild(std::make_shared<rt::Fill>(10, 10, 0xFF000000));
  r.stage().addChild(c);
  auto press = [&] {
    r.stage().pointerDown(5, 5);
    r.stage().pointerUp(5, 5);
  };
  c->on(EventType::Press, rt::Handler(c.get(), &Counter::hit));
  c->on(EventType::Press, rt::Handler(c.get(), &Counter::hit));
  press();
  EXPECT_EQ(c->n, 1);
  c->off(EventType::Press, rt::Handler(c.get(), &Counter::hit0));  // another function
  c->off(EventType::Click, rt::Handler(c.get(), &Counter::hit));   // another event
  auto other = std::make_shared<Counter>();
  c->off(EventType::Press, rt::Handler(other.get(), &Counter::hit));  // another owner
  press();
  EXPECT_EQ(c->n, 2);
  c->on(EventType::Press, rt::Handler(c.get(), &Counter::hit0));
  press();
  EXPECT_EQ(c->n, 4);
  c->off(EventType::Press, rt::Handler(c.get(), &Counter::hit));
  press();
  EXPECT_EQ(c->n, 5);
  EXPECT_TRUE(c->hasListener(EventType::Press));
  c->off(EventType::Press, rt::Handler(c.get(), &Counter::hit0));
  EXPECT_FALSE(c->hasListener(EventType::Press));
}

// Binds handlers on itself and on the root, from its constructor.
struct SelfBinder : rt::Clip {
  int* frames;
  int* resizes;
  SelfBinder(int* f, int* rs) : frames(f), resizes(rs) {
    on(EventType::EnterFrame, rt::Handler(this, &SelfBinder::onFrame));
    runtime().stage().on(EventType::Resize, rt::Handler(this, &SelfBinder::onResize));
  }
  void onFrame() { ++*frames; }
  void onResize(rt::Event& e) {
    EXPECT_EQ(e.target, &runtime().stage());
    ++*resizes;
  }
};

TEST(Handlers, HandlersOfADeadOwnerAreDroppedNotCalled) {
  rt::Runtime r;
  int frames = 0, resizes = 0;
  for (bool inConstructor : {false, true}) {
    SCOPED_TRACE(inConstructor ? "bound in the constructor" : "bound after");
    frames = resizes = 0;
    std::shared_ptr<rt::Clip> owner;
    if (inConstructor) {
      owner = std::make_shared<SelfBinder>(&frames, &resizes);
    } else {
      auto s = std::make_shared<Counter>();
      r.stage().on(EventType::Resize, rt::Handler(s.get(), &Counter::hit));
      r.stage().on(EventType::EnterFrame, rt::Handler(s.get(), &Counter::hit0));
      owner = s;
    }
    r.stage().addChild(owner);
    r.advanceTicks(3);
    r.stage().resize(800, 600);
    if (inConstructor) {
      EXPECT_EQ(frames, 3);
      EXPECT_EQ(resizes, 1);
    } else {
      EXPECT_EQ(static_cast<Counter&>(*owner).n, 4);
    }
    owner->removeFromParent();
    owner.reset();
    r.stage().resize(640, 480);  // the dead owner's handler must not run
    r.advanceTicks(2);
    EXPECT_EQ(frames, inConstructor ? 3 : 0);
    EXPECT_EQ(resizes, inConstructor ? 1 : 0);
    EXPECT_FALSE(r.stage().hasListener(EventType::Resize));
  }
}

TEST(StageEvents, AddedToStageResizeAndEnterFrameOrder) {
  rt::Runtime r;
  auto& st = r.stage();
  std::vector<std::string> log;
  auto tag = [&](const std::string& t) {
    return rt::Handler(&log, t, [&log, t](rt::Event& e) {
      log.push_back(t + ":" + e.currentTarget->name);
    });
  };
  auto a = std::make_shared<rt::Clip>("a");
  auto b = std::make_shared<rt::Clip>("b");
  auto loose = std::make_shared<rt::Clip>("loose");
  a->addChild(b);
  a->on(EventType::AddedToStage, tag("added"));
  b->on(EventType::AddedToStage, tag("added"));
  loose->on(EventType::AddedToStage, tag("added"));
  loose->addChild(std::make_shared<rt::Clip>("x"));
  EXPECT_TRUE(log.empty());  // attached to nothing on the stage yet
  st.addChild(a);
  EXPECT_EQ(log, (std::vector<std::string>{"added:a", "added:b"}));

  log.clear();
  st.on(EventType::Resize, tag("resize"));
  st.resize(1920, 1080);
  EXPECT_EQ(st.fullScreenWidth, 1920);
  EXPECT_EQ(st.fullScreenHeight, 1080);
  EXPECT_EQ(log, std::vector<std::string>{"resize:stage"});

  // EnterFrame runs on clips and the root, in the order first bound, after
  // the clips have moved on.
  log.clear();
  b->on(EventType::EnterFrame, tag("ef"));
  st.on(EventType::EnterFrame, tag("ef"));
  a->on(EventType::EnterFrame, tag("ef"));
  r.advanceTicks(2);
  EXPECT_EQ(log,
            (std::vector<std::string>{"ef:b", "ef:stage", "ef:a", "ef:b", "ef:stage", "ef:a"}));
}

// Every input and platform event of the root is told once it has been
// handled, in order, at the root's units: what its handlers let go is gone
// by then (a recorder that looks at the state sees it as it stays).
TEST(StageEvents, InputIsToldAfterItWasHandled) {
  rt::Runtime r;
  auto& st = r.stage();
  std::weak_ptr<rt::DisplayObject> dropped;
  {
    auto b = box(st, "b", 0, 0, 50, 50);
    dropped = b;
    b->on(EventType::Press,
          rt::Handler(&st, "drop", [](rt::Event& e) { e.currentTarget->removeFromParent(); }));
  }
  std::vector<std::string> told;
  st.onInput = [&](rt::Stage::Input what, double a, double b) {
    told.push_back(
        std::to_string(int(what)) + "@" + std::to_string(int(a)) + "," + std::to_string(int(b)) +
        (what == rt::Stage::Input::Down && !dropped.expired() ? " (the pressed item still alive)"
                                                              : ""));
  };
  st.pointerMove(5, 6);
  st.pointerDown(10, 10);
  st.pointerUp(30, 20);
  st.resize(800, 600);
  st.deactivate();
  st.activate();
  EXPECT_EQ(told, (std::vector<std::string>{"2@5,6", "0@10,10", "1@30,20", "3@800,600", "5@0,0",
                                            "4@0,0"}));
}

// The resting pointer (Stage::pointerTarget): what is under it as things
// move under it, and what a press and a release reach after the handlers
// before them changed the tree.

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
