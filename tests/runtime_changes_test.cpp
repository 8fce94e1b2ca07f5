// What changed (the stamps a renderer reads to draw only that) and when the
// next change can come (what a host sleeps on).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

// stage: holder (3 frames, stopped; pic1 on frame 1, pic2 on 2-3; img, fill,
// text, sub added by code), button (a clip marked as a button, its fill)
struct Scene {
  // The runtime is declared first, so it is destroyed last, after these pointers let go of the
  // objects. The pointers also keep an object usable once a case has taken it off the display
  // list, as with fill.
  rt::Runtime r;
  std::shared_ptr<rt::Clip> holder = std::make_shared<rt::Clip>("holder");
  std::shared_ptr<rt::Image> img = std::make_shared<rt::Image>("dot", 10, 10, "img");
  std::shared_ptr<rt::Fill> fill = std::make_shared<rt::Fill>(20, 20, 0xFF112233, 0, "fill");
  std::shared_ptr<rt::TextField> text = std::make_shared<rt::TextField>("text");
  std::shared_ptr<rt::Clip> sub = std::make_shared<rt::Clip>("sub");
  std::shared_ptr<rt::Clip> button = std::make_shared<rt::Clip>("button");

  // The holder stops on frame 1, so pic1 is its only timeline content at first. Its content is
  // registered before code adds img, fill, text and sub, and the tests expect pic1 to be listed
  // ahead of them.
  Scene() {
    holder->setTotalFrames(3);
    holder->stop();
    holder->addContent(1, 1, [] { return std::make_shared<rt::Image>("a", 5, 5, "pic1"); });
    holder->addContent(2, 3, [] { return std::make_shared<rt::Image>("b", 5, 5, "pic2"); });
    r.stage().addChild(holder);
    holder->addChild(img);
    holder->addChild(fill);
    holder->addChild(text);
    holder->addChild(sub);
    button->buttonMode = true;
    // With its 100 x 50 face the button covers x 300 to 400 and y 0 to 50. The pointer tests rely
    // on this: (320, 10) hits it and (5, 5) misses it.
    button->x = 300;
    button->addChild(std::make_shared<rt::Fill>(100, 50, 0xFF000000, 0, "face"));
    r.stage().addChild(button);
  }

  // A half-second tween of x to `to`, then `ticks` ticks.
  void tweenX(rt::DisplayObject& o, double to, int ticks) {
    // Half a second is 15 ticks, so a caller passing 1 looks at a tween under way and one passing
    // 20 looks at a finished one.
    rt::TweenVars v;
    v.x = to;
    r.tweens().to(o, 0.5, v);
    r.advanceTicks(ticks);
  }

  // The objects changed since `since`, by name, in the order reported.
  std::vector<std::string> changedSince(std::uint64_t since, std::uint64_t* serial = nullptr) {
    // The serial that changes() returns is the one to pass next time. Since `since` is taken by
    // value, a caller may pass the same variable as both arguments and so move its baseline
    // forward with each call.
    std::vector<rt::DisplayObject*> out;
    std::uint64_t s = r.changes(since, out);
    if (serial) *serial = s;
    std::vector<std::string> names;
    for (auto* o : out) names.push_back(o->name);
    return names;
  }
};

using Kind = std::uint64_t rt::ChangeStamps::*;

// One object expected in the report. Its kinds are checked both ways: those listed must be stamped
// after the baseline and those left out must not be.
struct Expect {
  std::string name;
  std::vector<Kind> kinds;  // stamped after the serial; the other kinds are not
};

struct Case {
  const char* name;
  std::function<void(Scene&)> act;
  std::vector<Expect> changed;  // in display order
};

// Pointers to members let one loop read each stamp as o->changes().*kind. As the cases show, place
// covers more than position: alpha, visibility, filters, clipping and the stage's size count as
// place too.
const Kind kPlace = &rt::ChangeStamps::place, kLook = &rt::ChangeStamps::look,
           kChildren = &rt::ChangeStamps::children, kFrame = &rt::ChangeStamps::frame;

// Each case runs on a Scene of its own: take a baseline serial, act, then compare the names
// reported and the four stamps of each object named.
TEST(Changes, EachKindOfChangeStampsWhatItChangedAndNothingElse) {
  const std::vector<Case> cases = {
      {"x", [](Scene& s) { s.img->x = 5; }, {{"img", {kPlace}}}},
      {"scale and turn", [](Scene& s) { s.fill->scaleY = 2, s.fill->rotation = 30; },
       {{"fill", {kPlace}}}},
      {"alpha", [](Scene& s) { s.text->alpha = 0.5; }, {{"text", {kPlace}}}},
      {"visibility", [](Scene& s) { s.sub->visible = false; }, {{"sub", {kPlace}}}},
      {"a glow", [](Scene& s) { s.button->filters.push_back({}); }, {{"button", {kPlace}}}},
      {"clipping its children",
       [](Scene& s) {
         s.holder->clipChildren = true;
         s.holder->clipRect = {0, 0, 50, 50};
       },
       {{"holder", {kPlace}}}},
      {"an image's art", [](Scene& s) { s.img->asset = "star"; }, {{"img", {kLook}}}},
      {"an image's size", [](Scene& s) { s.img->height = 11; }, {{"img", {kLook}}}},
      {"a fill's colour", [](Scene& s) { s.fill->color = 0xFF445566; }, {{"fill", {kLook}}}},
      {"a text", [](Scene& s) { s.text->text = "12"; }, {{"text", {kLook}}}},
      {"a text's font", [](Scene& s) { s.text->font = "Other"; }, {{"text", {kLook}}}},
      {"a frame and its content",
       [](Scene& s) { s.holder->gotoAndStop(2); },
       {{"holder", {kFrame, kChildren}}, {"pic2", {kPlace}}}},
      {"a child added",
       [](Scene& s) { s.sub->addChild(std::make_shared<rt::Image>("n", 1, 1, "new")); },
       {{"sub", {kChildren}}, {"new", {kPlace}}}},
      {"a child removed", [](Scene& s) { s.holder->removeChild(s.fill.get()); },
       {{"holder", {kChildren}}}},
      {"children re-ordered", [](Scene& s) { s.holder->addChildAt(s.text, 0); },
       {{"holder", {kChildren}}}},
      {"a tween", [](Scene& s) { s.tweenX(*s.img, 100, 1); }, {{"img", {kPlace}}}},
      {"a playing clip moved on by ticks",
       [](Scene& s) {
         // The sub clip has no timeline content, so moving through its frames stamps frame but
         // leaves children alone. The holder's jump to frame 2 stamps both, because pic2 takes the
         // place of pic1.
         s.sub->setTotalFrames(4);
         s.sub->play();
         s.r.advanceTicks(2);
       },
       {{"sub", {kFrame}}}},
      {"the pointer over a button", [](Scene& s) { s.r.stage().pointerMove(320, 10); },
       {{"button", {kPlace}}}},
      {"the screen's size", [](Scene& s) { s.r.stage().resize(800, 600); },
       {{"stage", {kPlace}}}},
      {"nothing", [](Scene&) {}, {}},
      {"a field written and written back",
       [](Scene& s) {
         // Nobody asks for changes between the writes, so x going from 0 to 7 and back to 0 must
         // leave no trace. What counts is the value found when the question is asked, not the
         // number of writes.
         s.img->x = 7;
         s.text->text = "x";
         s.img->x = 0;
         s.text->text = "";
       },
       {}},
      {"ticks while nothing plays", [](Scene& s) { s.r.advanceTicks(30); }, {}},
      {"a clip sent to the frame it shows", [](Scene& s) { s.holder->gotoAndStop(1); }, {}},
      {"a tween to where the object is", [](Scene& s) { s.tweenX(*s.fill, 0, 20); }, {}},
      {"the pointer over what is no button", [](Scene& s) { s.r.stage().pointerMove(5, 5); },
       {}},
      {"an object off the display list",
       [](Scene&) {
         // The clip is never added to the stage and dies when the lambda returns, so neither it
         // nor its child may be reported.
         auto loose = std::make_shared<rt::Clip>("loose");
         loose->x = 4;
         loose->addChild(std::make_shared<rt::Image>("l", 1, 1, "inner"));
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scene s;
    std::uint64_t seen = 0;
    // Building the scene counts as change too. This first call takes all of that in, so only what
    // the act does can come after the baseline.
    s.changedSince(0, &seen);
    ASSERT_EQ(seen, s.r.changeSerial());
    k.act(s);
    std::uint64_t now = 0;
    std::vector<std::string> want;
    for (const Expect& e : k.changed) want.push_back(e.name);
    EXPECT_EQ(s.changedSince(seen, &now), want);
    // Equality is allowed because some cases change nothing, and the serial need not move then.
    EXPECT_GE(now, seen);
    for (const Expect& e : k.changed) {
      // Expected objects sit in different parents: button on the stage, img and pic2 in the
      // holder, new in sub. Trying each parent in turn works whether or not find() looks below
      // direct children.
      rt::DisplayObject* o = e.name == "stage" ? &s.r.stage() : s.r.stage().find(e.name);
      if (!o) o = s.holder->find(e.name);
      if (!o) o = s.sub->find(e.name);
      ASSERT_NE(o, nullptr) << e.name;
      for (Kind kind : {kPlace, kLook, kChildren, kFrame}) {
        // For the holder's jump to frame 2 this is true for children and frame and false for place
        // and look, so a stamp too many fails the test just as a missing one does.
        bool expected = std::find(e.kinds.begin(), e.kinds.end(), kind) != e.kinds.end();
        EXPECT_EQ(o->changes().*kind > seen, expected) << e.name;
      }
    }
    // Asked again at once: nothing new.
    EXPECT_TRUE(s.changedSince(now).empty());
  }
}

TEST(Changes, TheFirstLookListsTheWholeDisplayListInOrderAndRuntimeChangesAreStampedAtOnce) {
  Scene s;
  EXPECT_EQ(s.changedSince(0), (std::vector<std::string>{"stage", "holder", "pic1", "img", "fill",
                                                         "text", "sub", "button", "face"}));
  // Frames, children and tween writes carry their stamps before anyone asks.
  const std::uint64_t before = s.r.changeSerial();
  rt::TweenVars v;
  v.scaleX = 3;
  s.r.tweens().to(*s.sub, 0.2, v);
  // Going from frame 1 to 3 swaps pic1 for pic2, so this one call has to stamp both frame and
  // children.
  s.holder->gotoAndStop(3);
  s.r.advanceTicks(1);
  // These stamps are read with no call to r.changes() since the baseline, which is what proves
  // they were set at the time of the change.
  EXPECT_GT(s.sub->changes().place, before);
  EXPECT_GT(s.holder->changes().frame, before);
  EXPECT_GT(s.holder->changes().children, before);
  EXPECT_GT(s.r.changeSerial(), before);
  // A press and a release on the button change its look each time.
  std::uint64_t seen = 0;
  // A fresh baseline keeps the tween and the frame jump above out of the press and release checks.
  s.changedSince(0, &seen);
  s.r.stage().pointerDown(320, 10);
  EXPECT_EQ(s.changedSince(seen, &seen), std::vector<std::string>{"button"});
  s.r.stage().pointerUp(320, 10);
  EXPECT_EQ(s.changedSince(seen, &seen), std::vector<std::string>{"button"});
}

// --- when the next change can come -------------------------------------------

TEST(Idle, AnimatingAndTheNextChangeFollowClipsTweensListenersAndTimers) {
  // One way to fill a fresh runtime and the answers expected from it. The list passed to make
  // keeps objects alive that are not on the display list, which would otherwise die when make
  // returns.
  struct Setup {
    const char* name;
    std::function<void(rt::Runtime&, std::vector<std::shared_ptr<rt::DisplayObject>>&)> make;
    bool animating;
    rt::Time next;  // from a clock at 0
  };
  // A new clip with more than one frame plays without being told to; with one frame it has nowhere
  // to go and does not count as animating.
  auto playing = [](int frames) {
    auto c = std::make_shared<rt::Clip>("c");
    c->setTotalFrames(frames);
    return c;
  };
  const std::vector<Setup> setups = {
      {"nothing", [](auto&, auto&) {}, false, rt::kMaxTime},
      {"a timer", [](rt::Runtime& r, auto&) { r.clock().delay(500, [] {}); }, false,
       rt::fromMs(500)},
      {"two timers and a cancelled one",
       [](rt::Runtime& r, auto&) {
         // The cancelled timer would have been the earliest, at 20 ms. The answer must skip it and
         // the interval's first run at 900 ms, and give 250 ms.
         r.clock().cancel(r.clock().delay(20, [] {}));
         r.clock().every(900, [] {});
         r.clock().delay(250, [] {});
       },
       false, rt::fromMs(250)},
      {"a playing clip on the display list",
       [&](rt::Runtime& r, auto&) { r.stage().addChild(playing(2)); }, true, rt::kUnitsPerTick},
      {"a playing clip deep in the tree",
       [&](rt::Runtime& r, auto&) {
         // Only the innermost clip moves: top has a single frame and mid is stopped. The search
         // must go on through clips that are not animating themselves.
         auto top = playing(1);
         auto mid = playing(3);
         mid->stop();
         mid->addChild(playing(5));
         top->addChild(mid);
         r.stage().addChild(top);
       },
       true, rt::kUnitsPerTick},
      {"a playing clip off the display list",
       [&](rt::Runtime&, auto& keep) { keep.push_back(playing(4)); }, false, rt::kMaxTime},
      {"stopped and one-frame clips",
       [&](rt::Runtime& r, auto&) {
         auto c = playing(4);
         c->stop();
         r.stage().addChild(c);
         r.stage().addChild(playing(1));
       },
       false, rt::kMaxTime},
      {"a tween",
       [](rt::Runtime& r, auto&) {
         rt::TweenVars v;
         v.x = 10;
         r.tweens().to(r.stage(), 1, v);
       },
       true, rt::kUnitsPerTick},
      {"an EnterFrame listener",
       [](rt::Runtime& r, auto&) {
         r.stage().on(rt::EventType::EnterFrame, rt::Handler(&r, "ef", [](rt::Event&) {}));
       },
       true, rt::kUnitsPerTick},
      {"an EnterFrame listener unbound again",
       [](rt::Runtime& r, auto&) {
         rt::Handler h(&r, "ef", [](rt::Event&) {});
         r.stage().on(rt::EventType::EnterFrame, h);
         r.stage().off(rt::EventType::EnterFrame, h);
       },
       false, rt::kMaxTime},
      {"an EnterFrame listener that died",
       [&](rt::Runtime&, auto&) {
         // This is the only reference to the clip, so the clip dies as the lambda returns and its
         // listener must stop counting with it.
         auto c = playing(1);
         c->on(rt::EventType::EnterFrame, rt::Handler(c.get(), "ef", [](rt::Event&) {}));
       },
       false, rt::kMaxTime},
  };
  for (const Setup& k : setups) {
    SCOPED_TRACE(k.name);
    rt::Runtime r;
    std::vector<std::shared_ptr<rt::DisplayObject>> keep;
    k.make(r, keep);
    // While something animates the next change is the next tick, here tick 1. Otherwise it is the
    // earliest live timer, or kMaxTime when there is none.
    EXPECT_EQ(r.animating(), k.animating);
    EXPECT_EQ(r.nextChangeAt(), k.next);
  }
}

// Tweens that only move something out of sight change nothing that shows: a
// view of 100 x 100 with a 10 x 10 box tweened in each way.
TEST(Idle, OnlyTweensThatCanShowInTheViewCountForWhatShows) {
  const rt::Rect view{0, 0, 100, 100};
  // The hidden and offList flags act on the box's parent, and playing adds a separate two-frame
  // clip to the stage.
  struct Setup {
    const char* name;
    double x, y;  // the box's place
    rt::TweenVars vars;
    bool hidden, offList, playing;
    bool shows;
    bool onHolder = false;  // the tween moves the box's parent, at 0, 0
  };
  // The box grows from 10 to 12 and back. At y = -11 its lower edge goes from -1 to 1, so it shows
  // only near full size, and a check of its starting place alone would miss it.
  auto pulse = [] {
    rt::TweenVars v;
    v.scaleX = 1.2;
    v.scaleY = 1.2;
    v.yoyoForever = true;
    v.repeatDelay = 0.2;
    return v;
  };
  // In the move from x = -50 to 150 the box is out of view at both ends but crosses the view
  // between them, so testing the two end places is not enough.
  auto moveTo = [](double x, double y) {
    rt::TweenVars v;
    v.x = x;
    v.y = y;
    return v;
  };
  // The box sits at 120 inside its parent. Scaling the parent to 0.5 brings it to 60, inside the
  // view; scaling it to 2 takes it to 240.
  auto grow = [](double s) {
    rt::TweenVars v;
    v.scaleX = s;
    v.scaleY = s;
    return v;
  };
  const std::vector<Setup> setups = {
      {"a pulse in view", 40, 40, pulse(), false, false, false, true},
      {"a pulse below the view", 40, 150, pulse(), false, false, false, false},
      {"a pulse just over the edge, reaching in as it grows", 40, -11, pulse(), false, false, false, true},
      {"a move from below into view", 40, 150, moveTo(40, 50), false, false, false, true},
      {"a move across the view, from one side past the other", -50, 40, moveTo(150, 40), false,
       false, false, true},
      {"a move below the view", 40, 150, moveTo(80, 300), false, false, false, false},
      {"its parent shrinking, which brings it into view", 120, 120, grow(0.5), false, false, false,
       true, true},
      {"its parent growing, which takes it further away", 120, 120, grow(2), false, false, false,
       false, true},
      {"a pulse in view, hidden", 40, 40, pulse(), true, false, false, false},
      {"a pulse in view, off the display list", 40, 40, pulse(), false, true, false, false},
      {"a pulse below the view and a playing clip", 40, 150, pulse(), false, false, true, true},
  };
  for (const Setup& k : setups) {
    SCOPED_TRACE(k.name);
    rt::Runtime r;
    auto holder = std::make_shared<rt::Clip>("holder");
    holder->setTotalFrames(1);
    auto box = std::make_shared<rt::Fill>(10, 10, 0xFFFFFFFF, 0, "box");
    box->x = k.x;
    box->y = k.y;
    holder->addChild(box);
    if (!k.offList) r.stage().addChild(holder);
    if (k.hidden) holder->visible = false;
    if (k.playing) {
      auto c = std::make_shared<rt::Clip>("c");
      c->setTotalFrames(2);
      r.stage().addChild(c);
    }
    rt::DisplayObject& target = k.onHolder ? static_cast<rt::DisplayObject&>(*holder) : *box;
    r.tweens().to(target, 0.5, k.vars);
    r.advanceTicks(3);  // the tween under way
    const double x = target.x, y = target.y, sx = target.scaleX;
    std::vector<rt::DisplayObject*> out;
    const std::uint64_t seen = r.changes(0, out);
    // A running tween counts here even when its target is hidden or off the display list. Only
    // animatingWithin() asks whether it can show.
    EXPECT_TRUE(r.animating());
    EXPECT_EQ(r.animatingWithin(view), k.shows);
    // The question changes nothing.
    EXPECT_EQ(target.x, x);
    EXPECT_EQ(target.y, y);
    EXPECT_EQ(target.scaleX, sx);
    // Cleared by hand so that the check below sees only what this second call reports.
    out.clear();
    r.changes(seen, out);
    EXPECT_TRUE(out.empty());
  }
}

// A host that sleeps until nextChangeAt() while nothing animates sees the same
// play as one that ticks all along, and nothing changes while it sleeps.
TEST(Idle, SleepingUntilTheNextChangeMissesNothing) {
  // The timers and the frame script capture this, so a Play must stay where it was built and not
  // be copied or moved.
  struct Play {
    rt::Runtime r;
    std::shared_ptr<rt::Clip> blink = std::make_shared<rt::Clip>("blink");
    std::shared_ptr<rt::Image> dot = std::make_shared<rt::Image>("dot", 4, 4, "dot");
    std::vector<std::string> log;

    Play() {
      // Started at 1700 ms, which is tick 51, the clip goes to frame 2 on that same tick because
      // timers run before it. It reaches frame 6 on tick 55, where the script stops it from
      // looping.
      blink->setTotalFrames(6);
      blink->stop();
      blink->addFrameScript(6, [this] {
        log.push_back("blink done at " + std::to_string(r.clock().ticks()));
        blink->stop();
      });
      r.stage().addChild(blink);
      r.stage().addChild(dot);
      r.clock().delay(1700, [this] { blink->gotoAndPlay(1); });
      r.clock().delay(4100, [this] {
        rt::TweenVars v;
        v.x = 40;
        v.onComplete = [this] { log.push_back("moved at " + std::to_string(r.clock().ticks())); };
        r.tweens().to(*dot, 0.5, v);
      });
      r.clock().delay(9000, [this] { dot->visible = false; });
    }
    std::string state() const {
      std::ostringstream out;
      out << blink->currentFrame() << " " << dot->x << " " << dot->visible;
      for (const auto& l : log) out << "; " << l;
      return out.str();
    }
  };
  Play ticking, sleeping;
  const rt::Time end = rt::fromMs(12000);
  while (ticking.r.clock().now() < end) ticking.r.advanceTicks(1);

  std::vector<rt::DisplayObject*> out;
  std::uint64_t seen = sleeping.r.changes(0, out);
  int sleeps = 0;
  while (sleeping.r.clock().now() < end) {
    // Changes made while ticking are taken into seen, so they cannot be mistaken for changes
    // during the next sleep.
    if (sleeping.r.animating()) {
      sleeping.r.advanceTicks(1);
      seen = sleeping.r.changes(seen, out);
      continue;
    }
    // After the last timer nothing is due and nextChangeAt() is kMaxTime, so the sleep is cut off
    // at the end of the run.
    const rt::Time wake = std::min(sleeping.r.nextChangeAt(), end);
    // A wake time that is not ahead of the clock would make the step below negative and could keep
    // the loop from ever ending.
    ASSERT_GT(wake, sleeping.r.clock().now());
    // For the first sleep this stops at 50999 of 51000 units. The last unit is advanced separately
    // below, so the change due at the wake time falls outside the check for silence.
    sleeping.r.advance(wake - sleeping.r.clock().now() - 1);  // the whole sleep but its end
    out.clear();
    seen = sleeping.r.changes(seen, out);
    EXPECT_TRUE(out.empty()) << "changed while asleep, before " << wake;
    sleeping.r.advance(1);
    seen = sleeping.r.changes(seen, out);
    ++sleeps;
  }
  EXPECT_EQ(sleeping.state(), ticking.state());
  // The tween starts at 4100 ms and ends at 4600 ms, the moment of tick 138. Its completion runs
  // before that tick, so the count still reads 137.
  EXPECT_EQ(ticking.state(), "6 40 0; blink done at 55; moved at 137");
  EXPECT_GE(sleeps, 3);
}

}  // namespace
