// The tick's list of clips to move, kept as the tree changes, against a walk
// of the whole tree taken at the start of each tick (the order the tick
// promises); and a clip's per-frame content against a model of its rules.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

// A tick's first step done the plain way: every clip of the tree in display
// order, listed before any moves, then each one that is alive and still
// under the display root (found by climbing its parents) moved on.
void walkedTick(rt::Runtime& r) {
  rt::Runtime::Scope scope(r);
  std::vector<std::weak_ptr<rt::Clip>> clips;
  std::function<void(rt::DisplayObject&)> collect = [&](rt::DisplayObject& o) {
    if (dynamic_cast<rt::Clip*>(&o)) clips.push_back(std::static_pointer_cast<rt::Clip>(o.self()));
    for (const auto& ch : o.children()) collect(*ch);
  };
  collect(r.stage());
  for (const auto& w : clips) {
    auto c = w.lock();
    if (!c) continue;
    const rt::DisplayObject* root = c.get();
    while (root->parent()) root = root->parent();
    if (root == &r.stage()) c->advanceFrame();
  }
}

std::shared_ptr<rt::Clip> clip(const std::string& name, int frames, bool playing = true) {
  auto c = std::make_shared<rt::Clip>(name);
  c->setTotalFrames(frames);
  if (!playing) c->stop();
  return c;
}

// One scene: every clip logs the frames it shows; `held` keeps removed
// clips alive where a case says so.
struct Scene {
  rt::Runtime& r;
  std::vector<std::string> log;
  std::vector<std::shared_ptr<rt::DisplayObject>> held;

  rt::DisplayObject& at(const std::string& path) {
    rt::DisplayObject* o = path.empty() ? &r.stage() : r.stage().find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  rt::Clip& clipAt(const std::string& path) { return dynamic_cast<rt::Clip&>(at(path)); }

  std::shared_ptr<rt::Clip> logged(const std::string& name, int frames, bool playing = true) {
    auto c = clip(name, frames, playing);
    for (int f = 1; f <= frames; ++f)
      c->addFrameScript(f, [this, name, f] { log.push_back(name + std::to_string(f)); });
    return c;
  }

  // stage: a, b (b1, b2), c, d (d1 (d11)), e (stopped)
  void build() {
    auto& st = r.stage();
    st.addChild(logged("a", 4));
    auto b = logged("b", 3);
    b->addChild(logged("b1", 4));
    b->addChild(logged("b2", 2));
    st.addChild(b);
    st.addChild(logged("c", 5));
    auto d = logged("d", 4);
    auto d1 = logged("d1", 3);
    d1->addChild(logged("d11", 4));
    d->addChild(d1);
    st.addChild(d);
    st.addChild(logged("e", 3, false));
  }

  std::string dump() const {
    std::ostringstream out;
    std::function<void(const rt::DisplayObject&, int)> walk = [&](const rt::DisplayObject& o,
                                                                    int depth) {
      out << std::string(depth, ' ') << o.name;
      if (auto* c = dynamic_cast<const rt::Clip*>(&o))
        out << " f" << c->currentFrame() << (c->isPlaying() ? "p" : "s");
      out << "\n";
      for (const auto& ch : o.children()) walk(*ch, depth + 1);
    };
    walk(r.stage(), 0);
    return out.str();
  }
};

struct Case {
  const char* name;
  const char* on;  // the clip whose script modifies the tree
  int frame;       // on that clip's frame
  std::function<void(Scene&)> act;
};

// Runs a case's modification instead of the logging script on its frame
// (once: later visits only log).
void install(Scene& s, const Case& k) {
  rt::Clip& c = s.clipAt(k.on);
  auto done = std::make_shared<bool>(false);
  c.addFrameScript(k.frame, [&s, &k, done, on = std::string(k.on)] {
    s.log.push_back(on + "*");
    if (*done) return;
    *done = true;
    k.act(s);
  });
}

TEST(TickOrder, ModificationsWithinScriptsMoveTheClipsAWalkAtTheTickStartWould) {
  const std::vector<Case> cases = {
      {"a clip added before and inside later ones waits for the next tick", "a", 2,
       [](Scene& s) {
         s.r.stage().addChildAt(s.logged("n0", 3), 0);
         s.at("d.d1").addChild(s.logged("n1", 3));
         s.at("").addChild(s.logged("n2", 2));
       }},
      {"a later clip removed (and gone) does not move", "b.b1", 2,
       [](Scene& s) { s.at("").removeChild(&s.at("c")); }},
      {"an earlier clip removed and kept, a later one removed and kept", "c", 2,
       [](Scene& s) {
         s.held.push_back(s.at("").removeChild(&s.at("a")));
         s.held.push_back(s.at("").removeChild(&s.at("d")));
       }},
      {"a later clip moved under an earlier one keeps its turn", "b", 2,
       [](Scene& s) { s.at("a").addChild(s.at("d.d1").self()); }},
      {"an earlier clip moved under a later one moves once", "c", 3,
       [](Scene& s) { s.at("d.d1.d11").addChild(s.at("b").self()); }},
      {"the parent of later clips removed: none of them moves", "b.b2", 2,
       [](Scene& s) { s.held.push_back(s.at("").removeChild(&s.at("d"))); }},
      {"the parent of later clips removed, then given back", "b", 2,
       [](Scene& s) {
         auto d = s.at("").removeChild(&s.at("d"));
         s.at("b.b1").addChild(d);
       }},
      {"a clip removed and added again keeps its turn this tick", "a", 3,
       [](Scene& s) {
         auto c = s.at("").removeChild(&s.at("c"));
         s.at("").addChildAt(c, 0);
         auto d1 = s.at("d").removeChild(&s.at("d.d1"));
         s.at("").addChild(d1);
       }},
      {"re-ordering siblings", "d.d1.d11", 2,
       [](Scene& s) {
         s.at("").addChildAt(s.at("e").self(), 0);
         s.at("b").addChildAt(s.at("b.b2").self(), 0);
       }},
      {"a sibling stopped, a stopped one played, one sent to another frame", "a", 2,
       [](Scene& s) {
         s.clipAt("c").stop();
         s.clipAt("e").play();
         s.clipAt("d.d1").gotoAndPlay(3);
       }},
      {"a clip that removes itself and its parent's next sibling", "b.b1", 3,
       [](Scene& s) {
         s.at("b.b1").removeFromParent();
         s.at("").removeChild(&s.at("c"));
       }},
      {"a whole subtree replaced", "a", 4,
       [](Scene& s) {
         s.held.push_back(s.at("").removeChild(&s.at("b")));
         auto b = s.logged("b", 3);
         b->addChild(s.logged("bb", 2));
         s.at("").addChildAt(b, 1);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rt::Runtime kept;
    Scene a{kept};
    a.build();
    install(a, k);
    rt::Runtime walked;
    Scene b{walked};
    {
      rt::Runtime::Scope scope(walked);
      b.build();
      install(b, k);
    }
    a.log.clear();
    b.log.clear();
    for (int t = 0; t < 9 && a.log == b.log; ++t) {
      kept.advanceTicks(1);
      walkedTick(walked);
      EXPECT_EQ(a.log, b.log) << "tick " << t + 1;
    }
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_GT(a.log.size(), 20u);
  }
}

TEST(TickOrder, ContentClipsAndTornDownTreesLeaveTheList) {
  rt::Runtime r;
  Scene s{r};
  // A holder whose frames 2-3 hold a nested clip with a clip of its own.
  auto h = s.logged("h", 4);
  h->addContent(2, 3, [&s] {
    auto n = s.logged("n", 3);
    n->addChild(s.logged("nn", 2));
    return n;
  });
  r.stage().addChild(h);
  std::weak_ptr<rt::DisplayObject> nested;
  s.log.clear();
  r.advanceTicks(1);  // h2 makes n (nn1, n1, then h's own script); they move from the next tick
  nested = h->child("n")->self();
  r.advanceTicks(1);
  r.advanceTicks(1);  // h4: n is gone, and so are its turn and nn's in this tick
  EXPECT_TRUE(nested.expired());
  EXPECT_EQ(s.log, (std::vector<std::string>{"nn1", "n1", "h2", "h3", "n2", "nn2", "h4"}));
  EXPECT_TRUE(r.animating());
  r.stage().removeChild(h.get());
  EXPECT_FALSE(r.animating());  // nothing on the display list plays
}

// --- per-frame content against a model ---------------------------------------

// What the rules say a clip's timeline content is: an item is made when the
// clip comes to its range from outside it (or its instance has died, or it
// has none yet), kept while the clip stays in range, removed when it leaves.
struct Model {
  struct Item {
    int from, to;
    std::string instance;  // "" when none or dead
    bool away = false;     // taken to another parent by code (alive there)
  };
  std::vector<Item> items;
  int frame = 0;
  int made = 0;

  static bool holds(const Item& i, int f) { return f >= i.from && f <= i.to; }
  void show(int f) {
    for (auto& i : items)
      if (!holds(i, f)) i.instance.clear(), i.away = false;
    for (std::size_t n = 0; n < items.size(); ++n) {
      Item& i = items[n];
      if (holds(i, f) && (frame == 0 || !holds(i, frame) || i.instance.empty())) {
        i.instance = "i" + std::to_string(n) + "#" + std::to_string(made++);
        i.away = false;
      }
    }
    frame = f;
  }
  std::vector<std::string> children() const {
    std::vector<std::string> out;
    for (const auto& i : items)
      if (!i.instance.empty() && !i.away) out.push_back(i.instance);
    return out;
  }
};

TEST(Content, FrameChangesKeepExactlyTheItemsOfTheFrameInTheirOrder) {
  std::mt19937 rng(17);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    rt::Runtime r;
    const int frames = pick(1, 14);
    auto c = clip("c", frames);
    Model m;
    int made = 0;
    const int count = pick(0, 40);
    for (int n = 0; n < count; ++n) {
      int from = pick(-1, frames + 1), to = pick(0, 5) == 0 ? INT_MAX : pick(from - 1, frames + 2);
      m.items.push_back({from, to, ""});
      c->addContent(from, to, [&made, n] {
        return std::make_shared<rt::Image>("art", 1, 1,
                                           "i" + std::to_string(n) + "#" + std::to_string(made++));
      });
    }
    auto taken = std::make_shared<rt::Clip>("taken");  // off the display list
    r.stage().addChild(c);
    m.show(1);
    auto contentNames = [&] {
      std::vector<std::string> out;
      for (const auto& ch : c->children()) out.push_back(ch->name);
      return out;
    };
    ASSERT_EQ(contentNames(), m.children());
    for (int op = 0; op < 80; ++op) {
      const int kind = pick(0, 9);
      std::string what;
      if (kind <= 3) {  // show a frame (perhaps the same one)
        const int f = pick(1, frames);
        what = "goto " + std::to_string(f);
        c->gotoAndStop(f);
        m.show(f);
      } else if (kind <= 6) {  // play on, across the loop
        const int n = pick(1, frames + 1);
        what = "play " + std::to_string(n);
        c->play();
        for (int t = 0; t < n; ++t) {
          r.advanceTicks(1);
          if (frames > 1) m.show(m.frame == frames ? 1 : m.frame + 1);
        }
        c->stop();
      } else if (!c->children().empty()) {  // code takes an instance: it dies or lives on
        const auto& kids = c->children();
        auto victim = kids[static_cast<std::size_t>(pick(0, int(kids.size()) - 1))];
        const bool away = kind == 9;
        what = std::string(away ? "take " : "drop ") + victim->name;
        if (away)
          taken->addChild(victim);
        else
          c->removeChild(victim.get());
        for (auto& i : m.items)
          if (i.instance == victim->name && !i.away) {
            if (away)
              i.away = true;
            else
              i.instance.clear();
          }
      }
      ASSERT_EQ(contentNames(), m.children()) << what << " at op " << op;
    }
  }
}

}  // namespace
