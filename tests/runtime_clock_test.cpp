// The clock, timers, tweens and the random source, and the determinism of a
// whole scene however the clock is advanced.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

using rt::Time;

struct Entry {
  Time at;
  std::string what;
  bool operator==(const Entry&) const = default;
};
using Log = std::vector<Entry>;

std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.at << ":" << e.what; }

TEST(Clock, TickKFallsAtExactlyKThirtiethsOfASecond) {
  rt::Runtime r;
  std::vector<Time> seen;
  r.stage().on(rt::EventType::EnterFrame,
               rt::Handler(&seen, "t", [&](rt::Event&) { seen.push_back(r.clock().now()); }));
  // Uneven steps, including ones that end between ticks.
  for (double ms : {10.0, 23.4, 0.0, 100.0, 1.0, 999.0, 3000.0}) r.advanceMs(ms);
  r.advanceTicks(17);
  ASSERT_GT(seen.size(), 120u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const std::int64_t k = static_cast<std::int64_t>(i) + 1;
    ASSERT_EQ(seen[i], k * rt::kUnitsPerTick) << "tick " << k;
    ASSERT_DOUBLE_EQ(rt::toMs(seen[i]), k * 1000.0 / 30.0);
  }
  EXPECT_EQ(r.clock().ticks(), static_cast<std::int64_t>(seen.size()));
  // advanceTicks stops the clock on the last tick it ran.
  EXPECT_EQ(r.clock().now(), r.clock().ticks() * rt::kUnitsPerTick);
}

TEST(Clock, TimersRunAtTheirDueTimeAndBeforeATickOfTheSameMoment) {
  rt::Runtime r;
  Log log;
  auto note = [&](std::string w) { return [&log, &r, w] { log.push_back({r.clock().now(), w}); }; };
  r.stage().on(rt::EventType::EnterFrame, rt::Handler(&log, "tick", [&](rt::Event&) {
                 log.push_back({r.clock().now(), "tick"});
               }));
  r.clock().delay(100, note("b"));  // 100 ms is tick 3 exactly
  r.clock().delay(50, note("half"));  // between ticks 1 and 2
  r.clock().delay(100, note("c"));
  r.clock().delay(-5, note("now"));  // negative counts as 0
  r.advanceMs(110);
  const Log want = {{0, "now"},     {1000, "tick"}, {1500, "half"}, {2000, "tick"},
                    {3000, "b"},    {3000, "c"},    {3000, "tick"}};
  EXPECT_EQ(log, want);
  EXPECT_EQ(r.clock().now(), rt::fromMs(110));
}

TEST(Clock, IntervalsCancelAndNewTimersFromCallbacks) {
  rt::Runtime r;
  auto& c = r.clock();
  Log log;
  int calls = 0;
  rt::TimerId every = 0;
  every = c.every(40, [&] {
    ++calls;
    log.push_back({c.now(), "every"});
    if (calls == 3) c.cancel(every);  // an interval cancels itself
    // A callback schedules a timer due at this very moment: it still runs
    // in this advance, after the callback.
    if (calls == 2) c.delay(0, [&] { log.push_back({c.now(), "inner"}); });
  });
  rt::TimerId once = c.delay(10, [&] { log.push_back({c.now(), "once"}); });
  rt::TimerId dropped = c.delay(30, [&] { log.push_back({c.now(), "dropped"}); });
  c.cancel(dropped);
  r.advanceMs(500);
  const Log want = {{rt::fromMs(10), "once"},
                    {rt::fromMs(40), "every"},
                    {rt::fromMs(80), "every"},
                    {rt::fromMs(80), "inner"},
                    {rt::fromMs(120), "every"}};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(c.active(every));
  EXPECT_FALSE(c.active(once));

  // Cancelling what is finished, cancelled or unknown leaves live timers alone.
  rt::TimerId live = c.every(20, [&] { log.push_back({c.now(), "live"}); });
  const std::size_t pending = c.pending();
  for (rt::TimerId id : {once, dropped, every, rt::TimerId{0}, rt::TimerId{9999}}) c.cancel(id);
  EXPECT_EQ(c.pending(), pending);
  EXPECT_TRUE(c.active(live));
  log.clear();
  r.advanceMs(60);
  EXPECT_EQ(log.size(), 3u);
}

TEST(Clock, GuardedTimerOfADeadOwnerIsDropped) {
  rt::Runtime r;
  int calls = 0;
  auto owner = std::make_shared<int>(0);
  r.clock().delay(10, [&] { ++calls; }, rt::Guard(owner));
  r.clock().every(10, [&] { ++calls; }, rt::Guard(owner));
  owner.reset();
  r.advanceMs(100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.clock().pending(), 0u);
}

// Times of any size, from a script, a table or the platform, convert without
// wrapping: beyond the end of the clock is "never", not the past (a delay of
// 1e18 ms used to wrap negative and run at once).
TEST(Clock, OutOfRangeTimesAreHeldAtTheEndOfTheClock) {
  const Time end = rt::kMaxTime;
  struct Case {
    double ms;
    Time units;
  } cases[] = {{1.5, 45},     {-2, -60},         {1e18, end},      {1e300, end},
               {INFINITY, end}, {-1e300, -end},  {-INFINITY, -end}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(rt::fromMs(c.ms), c.units) << c.ms;
  EXPECT_EQ(rt::fromSeconds(1e300), end);

  rt::Scheduler s;
  int calls = 0, ticks = 0;
  s.setTickHandler([&] { ++ticks; });
  s.delay(1e18, [&] { ++calls; });
  s.delay(INFINITY, [&] { ++calls; });
  s.every(1e300, [&] { ++calls; });
  s.delayUnits(std::numeric_limits<Time>::max(), [&] { ++calls; });
  s.advance(rt::fromMs(1000));
  s.advanceTicks(30);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ticks, 60);
  EXPECT_EQ(s.pending(), 4u);

  // The longest endless yoyo: its cycle (twice the sum of its duration and
  // pause, each held at the end of the clock) is still a time.
  rt::Runtime r;
  auto o = std::make_shared<rt::Clip>("o");
  r.stage().addChild(o);
  r.tweens().to(*o, 1e300, {.x = 100, .ease = rt::Ease::Linear, .yoyoForever = true,
                            .repeatDelay = INFINITY});
  r.advanceTicks(30);
  EXPECT_GE(o->x, 0);
  EXPECT_LT(o->x, 1e-9);
}

// --- tweens -----------------------------------------------------------------

std::shared_ptr<rt::Clip> addClip(rt::DisplayObject& parent, std::string name, int frames = 1) {
  auto c = std::make_shared<rt::Clip>(std::move(name));
  c->setTotalFrames(frames);
  parent.addChild(c);
  return c;
}

TEST(Tween, EasingShapesTheValuesWrittenAtTicks) {
  struct Case {
    rt::Ease ease;
    double atHalf;  // progress at half the duration
  };
  const Case cases[] = {{rt::Ease::Linear, 0.5},
                        {rt::Ease::QuadOut, 0.75},
                        {rt::Ease::BounceOut, 0.765625},
                        {rt::Ease::BounceIn, 0.234375}};
  for (const Case& k : cases) {
    rt::Runtime r;
    auto o = addClip(r.stage(), "o");
    rt::TweenVars v;
    v.x = 200;
    v.scaleY = 3;
    v.ease = k.ease;
    r.tweens().to(*o, 1.0, v);
    r.advanceTicks(15);
    EXPECT_NEAR(o->x, 200 * k.atHalf, 1e-9) << static_cast<int>(k.ease);
    EXPECT_NEAR(o->scaleY, 1 + 2 * k.atHalf, 1e-9);
    r.advanceTicks(15);
    EXPECT_DOUBLE_EQ(o->x, 200);
    EXPECT_DOUBLE_EQ(o->scaleY, 3);
  }
  rt::Runtime r;
  auto o = addClip(r.stage(), "o");
  r.tweens().to(*o, 1.0, {.x = 100});  // quad ease-out unless told otherwise
  r.advanceTicks(15);
  EXPECT_NEAR(o->x, 75, 1e-9);
}

TEST(Tween, CompletionAtExactDueTimeMayChainATweenOnTheSameObject) {
  rt::Runtime r;
  auto o = addClip(r.stage(), "o");
  Log log;
  rt::TweenVars second;
  second.y = 40;
  second.ease = rt::Ease::Linear;
  second.onComplete = [&] { log.push_back({r.clock().now(), "second"}); };
  rt::TweenVars first;
  first.x = 10;
  first.onComplete = [&] {
    log.push_back({r.clock().now(), "first"});
    EXPECT_DOUBLE_EQ(o->x, 10);  // end values are written before the callback
    EXPECT_FALSE(r.tweens().isTweening(*o));
    r.tweens().to(*o, 0.1, second);
  };
  r.tweens().to(*o, 0.05, first);  // 50 ms: between ticks 1 and 2
  r.advanceMs(40);
  EXPECT_TRUE(log.empty());
  r.advanceMs(1000);
  const Log want = {{rt::fromMs(50), "first"}, {rt::fromMs(150), "second"}};
  EXPECT_EQ(log, want);
  EXPECT_DOUBLE_EQ(o->y, 40);
  EXPECT_EQ(r.tweens().count(), 0u);
}

TEST(Tween, NewTweenReplacesOnlyTweensOfTheSameProperty) {
  rt::Runtime r;
  auto o = addClip(r.stage(), "o");
  std::vector<std::string> done;
  r.tweens().to(*o, 0.2, {.x = 50, .onComplete = [&] { done.push_back("x1"); }});
  r.tweens().to(*o, 0.2, {.y = 50, .onComplete = [&] { done.push_back("y"); }});
  r.advanceTicks(3);
  r.tweens().to(*o, 0.2, {.x = -50, .onComplete = [&] { done.push_back("x2"); }});
  r.advanceMs(1000);
  EXPECT_EQ(done, (std::vector<std::string>{"y", "x2"}));
  EXPECT_DOUBLE_EQ(o->x, -50);
  EXPECT_DOUBLE_EQ(o->y, 50);
}

TEST(Tween, TweenOfADeadObjectIsDroppedWithoutCompletion) {
  rt::Runtime r;
  auto o = addClip(r.stage(), "o");
  bool completed = false;
  r.tweens().to(*o, 0.1, {.x = 50, .onComplete = [&] { completed = true; }});
  r.advanceTicks(1);
  o->removeFromParent();
  o.reset();
  r.advanceMs(500);
  EXPECT_FALSE(completed);
  EXPECT_EQ(r.tweens().count(), 0u);
}

TEST(Tween, EndlessYoyoHoldsForTheRepeatDelayAfterEachHalf) {
  rt::Runtime r;
  auto o = addClip(r.stage(), "o");
  bool completed = false;
  rt::TweenVars v;
  v.x = 90;
  v.ease = rt::Ease::Linear;
  v.yoyoForever = true;
  v.repeatDelay = 0.1;  // three ticks
  v.onComplete = [&] { completed = true; };
  r.tweens().to(*o, 0.1, v);  // three ticks each way
  std::vector<double> xs;
  for (int i = 0; i < 24; ++i) {
    r.advanceTicks(1);
    xs.push_back(o->x);
  }
  // forward 30 60 90, hold 90 90 90, back 60 30 0, hold 0 0 0 ... (tick 6 is
  // the turn: 90 is both the last held value and the start of the way back)
  const std::vector<double> one = {30, 60, 90, 90, 90, 90, 60, 30, 0, 0, 0, 0};
  std::vector<double> want = one;
  want.insert(want.end(), one.begin(), one.end());
  ASSERT_EQ(xs.size(), want.size());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], want[i], 1e-9) << "tick " << i + 1;
  r.advanceMs(10000);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(r.tweens().isTweening(*o));
}

// --- random -----------------------------------------------------------------

TEST(Random, SeededStreamWithForcedValuesFirst) {
  rt::Random a(42), b(42), c(7);
  std::vector<double> sa, sb, sc;
  for (int i = 0; i < 1000; ++i) {
    sa.push_back(a.next());
    sb.push_back(b.next());
    sc.push_back(c.next());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  for (double v : sa) {
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
  // Forced values come first and do not use up the seeded stream.
  rt::Random q(42);
  q.queue(0.25);
  q.queue(0.999);
  EXPECT_EQ(q.next(), 0.25);
  EXPECT_EQ(q.next(), 0.999);
  EXPECT_EQ(q.next(), sa[0]);
  q.seed(42);
  EXPECT_EQ(q.next(), sa[0]);
  // Its position: the seed and the values drawn from the stream since (a
  // forced value is no draw), with the values still queued.
  q.queue(0.5);
  q.next();
  q.next();
  EXPECT_EQ(q.seedValue(), 42u);
  EXPECT_EQ(q.draws(), 2u);
  EXPECT_TRUE(q.queued().empty());
  q.queue(0.75);
  q.seed(3);
  EXPECT_EQ(q.draws(), 0u);
  EXPECT_EQ(q.queued().size(), 1u);
}

// --- determinism ------------------------------------------------------------

// A busy scene: playing clips with frame scripts that schedule delays and jump
// around, per-frame nested clips, an interval, a chain of tweens whose
// completions start new ones, and yoyo tweens. Everything it does is logged
// with the clock time.
struct Scene {
  rt::Runtime& r;
  Log log;
  int chain = 0;
  int beats = 0;
  rt::TimerId beat = 0;

  void note(std::string what) { log.push_back({r.clock().now(), std::move(what)}); }

  std::shared_ptr<rt::Clip> nested(int n) {
    auto c = std::make_shared<rt::Clip>("inner" + std::to_string(n));
    c->setTotalFrames(5 + n);
    std::weak_ptr<rt::Clip> w = c;
    c->addFrameScript(4, [this, w, n] {
      note("inner" + std::to_string(n) + "@4");
      r.clock().delay(45, [this, w, n] {
        auto s = w.lock();
        note("inner" + std::to_string(n) + (s && s->shown() ? " shown" : " gone"));
      });
    });
    return c;
  }

  void nextLeg() {
    if (++chain > 12) return;
    rt::TweenVars v;
    (chain % 2 ? v.x : v.y) = chain * 7.5;
    v.ease = chain % 3 == 0 ? rt::Ease::BounceOut : rt::Ease::QuadOut;
    v.onComplete = [this] {
      note("leg" + std::to_string(chain));
      nextLeg();
    };
    r.tweens().to(*r.stage().find("walker"), 0.05 + 0.037 * chain, v);
  }

  void build() {
    auto& st = r.stage();
    for (int i = 0; i < 6; ++i) {
      auto c = std::make_shared<rt::Clip>("c" + std::to_string(i));
      c->setTotalFrames(6 + i);
      c->addLabel("loop", 3);
      c->x = i * 10;
      rt::Clip* raw = c.get();
      c->addFrameScript(2, [this, raw, i] {
        note(raw->name + "@2");
        r.clock().delay(17 * (i + 1), [this, i] { note("d" + std::to_string(i)); });
      });
      if (i % 2 == 0)
        c->addFrameScript(5, [raw] { raw->gotoAndPlay("loop"); });
      else
        c->addFrameScript(6, [this, raw] {
          note(raw->name + "@6");
          raw->stop();
          r.clock().delay(400, [raw] { raw->play(); });
        });
      c->addContent(2, 5, [this, i] { return nested(i); });  // nested frame 4 falls on holder frame 5
      st.addChild(c);
    }
    auto walker = std::make_shared<rt::Clip>("walker");
    st.addChild(walker);
    nextLeg();
    for (int i = 0; i < 3; ++i) {
      auto y = std::make_shared<rt::Clip>("yoyo" + std::to_string(i));
      st.addChild(y);
      rt::TweenVars v;
      v.scaleX = 2 + i;
      v.y = 100;
      v.yoyoForever = true;
      v.repeatDelay = 0.07 * i;
      v.ease = i == 1 ? rt::Ease::BounceIn : rt::Ease::Linear;
      r.tweens().to(*y, 0.21 + 0.1 * i, v);
    }
    beat = r.clock().every(123, [this] {
      note("beat");
      if (++beats == 25) r.clock().cancel(beat);
    });
    st.on(rt::EventType::EnterFrame, rt::Handler(this, "ef", [this](rt::Event&) {
            if (r.clock().ticks() % 37 == 0) note("ef");
          }));
  }
};

void dumpTree(const rt::DisplayObject& o, std::ostream& out, int depth) {
  out << std::string(depth, ' ') << o.name;
  if (auto* c = dynamic_cast<const rt::Clip*>(&o))
    out << " f" << c->currentFrame() << (c->isPlaying() ? "p" : "s");
  out << " x" << o.x << " y" << o.y << " sx" << o.scaleX << " sy" << o.scaleY << " v"
      << o.visible << "\n";
  for (const auto& ch : o.children()) dumpTree(*ch, out, depth + 1);
}

std::string dump(Scene& s) {
  std::ostringstream out;
  out.precision(17);
  dumpTree(s.r.stage(), out, 0);
  for (const Entry& e : s.log) out << e << "\n";
  return out.str();
}

TEST(Determinism, TenSecondsInOneStepEqualsThreeHundredTicks) {
  // The runtimes are alive together: each must build its own objects even
  // while the other is the newer one.
  rt::Runtime ra;
  Scene a{ra};
  a.build();
  rt::Runtime rb;
  Scene b{rb};
  b.build();
  rt::Runtime rc;
  Scene c{rc};
  c.build();

  ra.advanceMs(10000);
  for (int i = 0; i < 300; ++i) rb.advanceTicks(1);
  for (double ms : {7.0, 1234.5, 0.5, 33.0, 4000.0, 4725.0}) rc.advanceMs(ms);

  ASSERT_EQ(ra.clock().ticks(), 300);
  ASSERT_EQ(rb.clock().now(), ra.clock().now());
  ASSERT_EQ(rc.clock().now(), ra.clock().now());
  const std::string da = dump(a), db = dump(b), dc = dump(c);
  EXPECT_EQ(da, db);
  EXPECT_EQ(da, dc);

  // The scene really did its work: check a few landmarks of the log.
  auto has = [&](const std::string& w) {
    return std::count_if(a.log.begin(), a.log.end(), [&](const Entry& e) { return e.what == w; });
  };
  EXPECT_EQ(has("beat"), 25);
  EXPECT_EQ(has("leg12"), 1);
  EXPECT_GT(has("inner0 shown") + has("inner0 gone"), 0);
  EXPECT_GT(has("d5"), 1);
  EXPECT_GT(has("c1@6"), 1);
  // The first leg (50 ms + 37 ms) ends between ticks, at its due time.
  ASSERT_FALSE(a.log.empty());
  auto leg1 = std::find_if(a.log.begin(), a.log.end(), [](const Entry& e) { return e.what == "leg1"; });
  ASSERT_NE(leg1, a.log.end());
  EXPECT_EQ(leg1->at, rt::fromMs(87));
  EXPECT_TRUE(std::is_sorted(a.log.begin(), a.log.end(),
                             [](const Entry& x, const Entry& y) { return x.at < y.at; }));
}

}  // namespace
