// The display tree, clip timelines, frame scripts, per-frame content and
// building clips from classes and symbols.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

std::shared_ptr<rt::Clip> makeClip(std::string name, int frames, bool playing = true) {
  auto c = std::make_shared<rt::Clip>(std::move(name));
  c->setTotalFrames(frames);
  if (!playing) c->stop();
  return c;
}

std::vector<std::string> childNames(const rt::DisplayObject& o) {
  std::vector<std::string> out;
  for (const auto& c : o.children()) out.push_back(c->name);
  return out;
}

TEST(DisplayTree, OrderNamesPathsAndVisibility) {
  rt::Runtime r;
  auto& st = r.stage();
  auto a = makeClip("a", 1), b = makeClip("b", 1), c = makeClip("c", 1);
  st.addChild(a);
  st.addChild(b);
  st.addChildAt(c, 0);
  EXPECT_EQ(childNames(st), (std::vector<std::string>{"c", "a", "b"}));
  st.addChildAt(c, 3);  // re-order within the same parent
  EXPECT_EQ(childNames(st), (std::vector<std::string>{"a", "b", "c"}));
  st.addChildAt(b, 0);
  EXPECT_EQ(childNames(st), (std::vector<std::string>{"b", "a", "c"}));

  auto inner = makeClip("link3", 1);
  auto unnamed = makeClip("", 1);
  a->addChild(inner);
  a->addChild(unnamed);
  EXPECT_EQ(st.find("a.link3"), inner.get());
  EXPECT_EQ(st.childAs<rt::Clip>("a.link3"), inner.get());
  for (const char* missing : {"a.nope", "nope.link3", "a.link3.deeper", "", "a.", ".a"})
    EXPECT_EQ(st.find(missing), nullptr) << '"' << missing << '"';

  // The last child added under a name wins.
  auto dup = makeClip("link3", 1);
  a->addChild(dup);
  EXPECT_EQ(a->child("link3"), dup.get());

  // Re-parenting moves the child; removing returns it.
  b->addChild(inner);
  EXPECT_EQ(inner->parent(), b.get());
  EXPECT_EQ(a->childIndex(inner.get()), std::size_t(-1));
  EXPECT_TRUE(inner->shown());
  b->visible = false;
  EXPECT_FALSE(inner->shown());
  b->visible = true;
  auto taken = b->removeChild(inner.get());
  EXPECT_EQ(taken, inner);
  EXPECT_FALSE(inner->onStage());
  EXPECT_FALSE(inner->shown());
  EXPECT_EQ(b->removeChild(inner.get()), nullptr);
}

TEST(Timeline, GotoByNumberOrLabelAndPlayWraps) {
  rt::Runtime r;
  auto c = makeClip("c", 5);
  c->addLabel("intro", 1);
  c->addLabel("walk", 3);
  r.stage().addChild(c);
  EXPECT_EQ(c->currentFrame(), 1);
  EXPECT_EQ(c->currentLabel(), "intro");

  c->gotoAndStop("walk");
  EXPECT_EQ(c->currentFrame(), 3);
  EXPECT_FALSE(c->isPlaying());
  c->gotoAndStop(4);
  EXPECT_EQ(c->currentLabel(), "walk");  // nearest label before
  c->gotoAndStop("missing");  // unknown labels change nothing
  EXPECT_EQ(c->currentFrame(), 4);
  c->gotoAndStop(99);
  EXPECT_EQ(c->currentFrame(), 5);
  r.advanceTicks(3);
  EXPECT_EQ(c->currentFrame(), 5);

  c->gotoAndPlay("walk");
  std::vector<int> frames;
  for (int i = 0; i < 6; ++i) {
    r.advanceTicks(1);
    frames.push_back(c->currentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{4, 5, 1, 2, 3, 4}));

  auto single = makeClip("single", 1);
  r.stage().addChild(single);
  single->play();
  single->gotoAndPlay(1);
  EXPECT_FALSE(single->isPlaying());
}

// A symbol that loops from a later frame plays its first frames once (an
// intro, a pop) and then only the rest, again and again; gotoAndPlay(1) plays
// the intro again, and a loop frame past the last is the last.
TEST(Timeline, ALoopFromALaterFramePlaysTheFramesBeforeItOnce) {
  struct Case {
    int loopFrom;
    std::vector<int> frames;  // shown on ticks 1..9 after being added
  } cases[] = {
      {1, {2, 3, 4, 5, 1, 2, 3, 4, 5}},
      {3, {2, 3, 4, 5, 3, 4, 5, 3, 4}},
      {5, {2, 3, 4, 5, 5, 5, 5, 5, 5}},
      {9, {2, 3, 4, 5, 5, 5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    rt::Runtime r;
    rt::Symbol sym;
    sym.frames = 5;
    sym.loopFrom = c.loopFrom;
    r.library().define("Pop", sym);
    auto clip = r.create("Pop");
    r.stage().addChild(clip);
    std::vector<int> frames;
    for (int i = 0; i < 9; ++i) {
      r.advanceTicks(1);
      frames.push_back(clip->currentFrame());
    }
    EXPECT_EQ(frames, c.frames) << "loop from " << c.loopFrom;
    clip->gotoAndPlay(1);
    r.advanceTicks(1);
    EXPECT_EQ(clip->currentFrame(), 2) << "the intro plays again from frame 1";
  }
}

// Frame scripts log the frames their clip shows.
struct Visits {
  std::vector<std::string> log;
  void script(rt::Clip& c, int frame) {
    c.addFrameScript(frame, [this, &c, frame] { log.push_back(c.name + std::to_string(frame)); });
  }
};

TEST(Timeline, ScriptsRunOnFirstAddGotoAndEveryTimePlayReachesTheFrame) {
  rt::Runtime r;
  Visits v;
  auto c = makeClip("c", 3);
  for (int f = 1; f <= 3; ++f) v.script(*c, f);
  EXPECT_TRUE(v.log.empty());  // nothing runs before the clip has a parent
  r.stage().addChild(c);
  EXPECT_EQ(v.log, (std::vector<std::string>{"c1"}));
  r.advanceTicks(4);
  c->gotoAndStop(3);
  c->gotoAndStop(3);
  r.stage().addChild(c);  // already initialised: no second first frame
  EXPECT_EQ(v.log, (std::vector<std::string>{"c1", "c2", "c3", "c1", "c2", "c3", "c3"}));
}

TEST(Timeline, ScriptsThatStopJumpOrChangeTheListKeepTheTickConsistent) {
  rt::Runtime r;
  auto& st = r.stage();
  Visits v;
  auto a = makeClip("a", 3), b = makeClip("b", 3), jumper = makeClip("j", 5),
       quitter = makeClip("q", 3), stopper = makeClip("s", 4);
  for (auto* c : {a.get(), b.get(), jumper.get(), quitter.get(), stopper.get()})
    for (int f = 1; f <= c->totalFrames(); ++f) v.script(*c, f);
  std::shared_ptr<rt::Clip> late;
  // a, on frame 2: removes b (its last owner is the stage) and adds a new clip.
  a->addFrameScript(2, [&, bp = b.get()] {
    v.log.push_back("a2");
    st.removeChild(bp);
    late = makeClip("late", 3);
    v.script(*late, 2);
    st.addChild(late);
  });
  jumper->addFrameScript(2, [&] {
    v.log.push_back("j2");
    jumper->gotoAndPlay(4);
  });
  quitter->addFrameScript(2, [&v, qp = quitter.get()] {
    v.log.push_back("q2");
    qp->removeFromParent();  // the stage held the last reference
  });
  stopper->addFrameScript(3, [&] {
    v.log.push_back("s3");
    stopper->stop();
  });
  std::weak_ptr<rt::Clip> wb = b, wq = quitter;
  st.addChild(a);
  st.addChild(b);
  st.addChild(jumper);
  st.addChild(quitter);
  st.addChild(stopper);
  b.reset();
  quitter.reset();
  v.log.clear();

  r.advanceTicks(1);
  EXPECT_TRUE(wb.expired());
  EXPECT_TRUE(wq.expired());
  EXPECT_EQ(late->currentFrame(), 1);  // created during the tick: moves from the next one
  EXPECT_EQ(v.log, (std::vector<std::string>{"a2", "j2", "j4", "q2", "s2"}));
  v.log.clear();
  r.advanceTicks(3);
  EXPECT_EQ(v.log, (std::vector<std::string>{"a3", "j5", "s3", "late2", "a1", "j1", "a2", "j2",
                                             "j4"}));
  EXPECT_EQ(stopper->currentFrame(), 3);
  EXPECT_FALSE(stopper->isPlaying());
  EXPECT_EQ(childNames(st), (std::vector<std::string>{"a", "j", "s", "late", "late"}));
}

// The holder shows frame 2 holding a 30-frame clip whose last frame stops it
// and schedules a 50 ms step that checks whether the clip is still shown.
struct Holder {
  rt::Runtime& r;
  std::shared_ptr<rt::Clip> holder = makeClip("holder", 3);
  std::weak_ptr<rt::Clip> inner;
  std::int64_t createdAt = -1, lastFrameAt = -1;
  std::vector<std::string> seen;

  Holder(rt::Runtime& rt_) : r(rt_) {
    holder->addFrameScript(2, [this] { holder->stop(); });
    holder->addContent(2, 2, [this] {
      auto c = makeClip("inner", 30);
      std::weak_ptr<rt::Clip> w = c;
      inner = c;
      c->addFrameScript(1, [this] { createdAt = r.clock().ticks(); });
      c->addFrameScript(30, [this, w] {
        lastFrameAt = r.clock().ticks();
        w.lock()->stop();
        r.clock().delay(50, [this, w] {
          auto s = w.lock();
          seen.push_back(s && s->shown() ? "shown" : s ? "hidden" : "gone");
        });
      });
      return c;
    });
    r.stage().addChild(holder);
  }
};

TEST(Content, NestedClipPlaysFromItsFirstFrameAndIsGoneWhenTheHolderLeaves) {
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "holder leaves" : "holder stays");
    rt::Runtime r;
    Holder h(r);
    r.advanceTicks(1);  // the holder's own play reaches frame 2
    ASSERT_EQ(h.holder->currentFrame(), 2);
    ASSERT_FALSE(h.inner.expired());
    EXPECT_EQ(h.createdAt, 1);
    r.advanceTicks(28);
    EXPECT_EQ(h.inner.lock()->currentFrame(), 29);
    EXPECT_EQ(h.lastFrameAt, -1);
    r.advanceTicks(1);
    EXPECT_EQ(h.lastFrameAt - h.createdAt, 29);
    r.advanceTicks(1);  // 33 ms of the 50 have gone
    if (leave) h.holder->gotoAndStop(3);
    r.advanceMs(500);
    if (leave) {
      EXPECT_EQ(h.seen, std::vector<std::string>{"gone"});
      EXPECT_EQ(h.holder->find("inner"), nullptr);
    } else {
      EXPECT_EQ(h.seen, std::vector<std::string>{"shown"});
      EXPECT_EQ(h.inner.lock()->currentFrame(), 30);
    }
  }
}

TEST(Content, RangesKeepRecreateAndOrderTheirItems) {
  rt::Runtime r;
  auto h = makeClip("h", 5, false);
  int made = 0;
  auto maker = [&](std::string name, int frames) {
    return [&made, name, frames] {
      ++made;
      return makeClip(name, frames);
    };
  };
  h->addContent(1, 5, maker("back", 1));
  h->addContent(2, 3, maker("mid", 4));
  h->addContent(1, 1, maker("front", 1));
  r.stage().addChild(h);
  h->addChild(makeClip("code", 1));
  EXPECT_EQ(childNames(*h), (std::vector<std::string>{"back", "front", "code"}));

  h->gotoAndStop(2);
  EXPECT_EQ(childNames(*h), (std::vector<std::string>{"back", "mid", "code"}));
  auto mid = std::static_pointer_cast<rt::Clip>(h->child("mid")->self());
  r.advanceTicks(2);
  EXPECT_EQ(mid->currentFrame(), 3);
  h->gotoAndStop(3);  // still in range: the same instance, not restarted
  EXPECT_EQ(h->child("mid"), mid.get());
  EXPECT_EQ(mid->currentFrame(), 3);
  h->gotoAndStop(5);
  EXPECT_EQ(mid->parent(), nullptr);
  h->gotoAndStop(2);  // back into the range from outside: a fresh clip at frame 1
  auto* again = h->childAs<rt::Clip>("mid");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, mid.get());
  EXPECT_EQ(again->currentFrame(), 1);
  EXPECT_EQ(childNames(*h), (std::vector<std::string>{"back", "mid", "code"}));
  EXPECT_EQ(made, 4);
}

TEST(Content, NestedFirstFrameScriptMayMoveItsHolder) {
  rt::Runtime r;
  auto h = makeClip("h", 3, false);
  int made = 0;
  h->addContent(2, 2, [&] {
    ++made;
    auto c = makeClip("kick", 2);
    c->addFrameScript(1, [hp = h.get()] { hp->gotoAndStop(3); });
    return c;
  });
  h->addContent(2, 3, [&] {
    ++made;
    return makeClip("late", 1);
  });
  r.stage().addChild(h);
  h->gotoAndStop(2);
  EXPECT_EQ(h->currentFrame(), 3);
  EXPECT_EQ(h->child("kick"), nullptr);
  EXPECT_EQ(childNames(*h), std::vector<std::string>{"late"});
  EXPECT_EQ(made, 2);
  r.advanceTicks(3);
  EXPECT_EQ(childNames(*h), std::vector<std::string>{"late"});
}

// --- classes and symbols ----------------------------------------------------

struct Hero : rt::Clip {
  Hero() { setTotalFrames(2); }
  int power = 7;
};

TEST(Create, ClassesSymbolsAndBaseClasses) {
  rt::Runtime r;
  r.registerClass("Hero", [] { return std::make_shared<Hero>(); });
  rt::Symbol spark;
  spark.frames = 2;
  r.library().define("Spark", spark);
  rt::Symbol star;
  star.frames = 3;
  star.labels = {{"lit", 2}};
  star.playing = false;
  star.items = {rt::image("star", 0, 0, 10, 12, "pic"),
                rt::frames(rt::place("inner", "Spark", 5, 6, 2, 3), 2, 3)};
  r.library().define("Star", star);
  rt::Symbol art;
  art.frames = 6;
  art.base = "Hero";
  r.library().define("HeroArt", art);

  EXPECT_EQ(r.create("Nothing"), nullptr);
  EXPECT_FALSE(r.hasClass("Nothing"));
  EXPECT_TRUE(r.hasClass("Hero"));
  EXPECT_TRUE(r.hasClass("Star"));

  auto hero = std::dynamic_pointer_cast<Hero>(r.create("Hero"));
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->totalFrames(), 2);

  auto shared = std::dynamic_pointer_cast<Hero>(r.create("HeroArt"));
  ASSERT_NE(shared, nullptr) << "a symbol's base gives it its class";
  EXPECT_EQ(shared->totalFrames(), 6);

  auto s = r.create("Star");
  ASSERT_NE(s, nullptr);
  r.stage().addChild(s);
  auto* pic = s->childAs<rt::Image>("pic");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->asset, "star");
  EXPECT_EQ(pic->height, 12);
  EXPECT_EQ(s->find("inner"), nullptr);
  r.advanceTicks(2);
  EXPECT_EQ(s->currentFrame(), 1);  // the symbol starts stopped
  s->gotoAndStop("lit");
  auto* inner = s->childAs<rt::Clip>("inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->totalFrames(), 2);
  EXPECT_EQ(inner->currentFrame(), 1);
  EXPECT_EQ(inner->x, 5);
  EXPECT_EQ(inner->scaleY, 3);
  EXPECT_EQ(r.stage().find("inner"), nullptr);
}

}  // namespace

namespace {

// The art a symbol can show on some of its frames: nested symbols on every
// frame of theirs, their placement scales applied, each use once, a symbol
// placed in itself visited once.
TEST(Content, ImagesOfASymbolFollowNestingFramesAndScales) {
  rt::Library lib;
  rt::Symbol inner;
  inner.frames = 2;
  inner.items = {rt::frame(rt::image("leaf", 0, 0, 10, 20), 2), rt::place("self", "inner", 0, 0)};
  lib.define("inner", std::move(inner));
  rt::Symbol top;
  top.frames = 3;
  top.items = {rt::frame(rt::image("sky", 0, 0, 100, 50), 1),
               rt::frame(rt::image("sky", 0, 0, 100, 50), 2),
               rt::frame(rt::place("big", "inner", 0, 0, 2, -3), 2),
               rt::frame(rt::image("later", 0, 0, 5, 5), 3),
               rt::frame(rt::place("late", "inner", 0, 0), 3)};
  lib.define("top", std::move(top));
  std::vector<std::string> got;
  for (const rt::ImageUse& u : lib.imagesOf("top", 1, 2))
    got.push_back(u.asset + " " + std::to_string(int(u.width)) + "x" + std::to_string(int(u.height)));
  EXPECT_EQ(got, (std::vector<std::string>{"leaf 20x60", "sky 100x50"}));
  EXPECT_EQ(lib.imagesOf("top", 3).size(), 2u);  // "later" and the leaf at its own size
  EXPECT_TRUE(lib.imagesOf("nothing").empty());
}

}  // namespace
