// The people of the game as symbols: the couple, the passers-by (onlookers),
// the peekers and the indicator that announces a peeker.
//
// Every person is rigged from part drawings (art/svg/char_<id>_<part>.svg,
// written by tools/art/char_people.py): each part is drawn around its pivot,
// and the rig places a part by putting its pivot at a joint, rotated about
// it. A walk is a nested clip of ten drawings (legs and arms swing, the body
// bobs), so a passer-by plays it by itself while the rules move the holder.
// Figures are drawn facing right with the origin at the feet; the passers-by
// that enter from the right are the same drawings mirrored.
//
// Units are design units (canvas 1280 x 810); a standing figure is about 290
// tall, a seated one about 255. The runtime plays 30 ticks a second.
//
// The watcher symbols carry the behaviour class names of the rules in `base`
// (Symbol5_193, redeye_237, the turn clips, the balloon and the indicator), so
// that the classes attach by name. Symbols whose frames the rules show and
// stop on are created stopped (playing = false).
#include <cmath>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/frames.h"
#include "art/layout.h"
#include "art/parts.h"

namespace art {

namespace {

using rt::Item;
using rt::Symbol;
using namespace parts;
using namespace frames;

// Standing skeleton, facing right, feet at the origin.
constexpr double kHipY = -120;
constexpr double kShoulderUp = 80;  // shoulder above the hip (side view, x + 2)
constexpr double kNeckUp = 92;      // neck above the hip
constexpr double kHandDown = 92;    // hand below the shoulder along the arm
constexpr double kFrontShoulderX = 28;

Item span(Item it, int from, int to) { return rt::frames(std::move(it), from, to); }

// ------------------------------------------------------------------ people

// A pose of a standing person (angles in degrees, clockwise; a leg or arm at
// 0 hangs straight down; negative swings it forward).
struct Pose {
  double bob = 0;   // body lowered by this much
  double lean = 0;  // torso rotated about the hip (positive leans forward)
  double legF = 0, legB = 0, armF = 0, armB = 0;
  double tilt = 0;  // head rotated on the neck
  bool front = false;            // torso and head turned to the viewer
  std::string head = "head";     // head drawing: head, head_front, head_wow, head_huff
  bool armsOut = false;          // front view: both arms raised out in surprise
};

struct Person {
  std::string id;         // char_<id>_* drawings
  bool balloon = false;   // carries a balloon in the front hand
  bool bagArm = false;    // the front arm drawing holds a bag
};

std::string asset(const Person& p, const std::string& partName) {
  return "char_" + p.id + "_" + partName;
}

constexpr double kBalloonArm = -38;  // side view: the balloon hand held forward
constexpr double kBalloonArmFront = -26;

// Where the balloon hand is in a pose (the string's end).
Pt balloonHand(const Pose& p) {
  Pt hip{0, kHipY + p.bob};
  if (p.front) {
    Pt sh{hip.x + kFrontShoulderX, hip.y - kShoulderUp};
    Pt d = rotate({0, kHandDown}, kBalloonArmFront);
    return {sh.x + d.x, sh.y + d.y};
  }
  Pt s = rotate({2, -kShoulderUp}, p.lean);
  Pt d = rotate({0, kHandDown}, kBalloonArm);
  return {hip.x + s.x + d.x, hip.y + s.y + d.y};
}

// The part images of one pose, back to front, on frames [from, to].
void drawPose(std::vector<Item>& out, const Person& who, const Pose& p, int from, int to) {
  auto add = [&](Item it) { out.push_back(span(std::move(it), from, to)); };
  Pt hip{0, kHipY + p.bob};
  if (p.front) {
    Pt shL{hip.x - kFrontShoulderX, hip.y - kShoulderUp};
    Pt shR{hip.x + kFrontShoulderX, hip.y - kShoulderUp};
    Pt neck{hip.x, hip.y - kNeckUp};
    add(part(asset(who, "leg_b"), kLegBox, {hip.x - 10, hip.y}, p.legB));
    add(part(asset(who, "leg_f"), kLegBox, {hip.x + 10, hip.y}, p.legF));
    double outL = p.armsOut ? 38 : 6, outR = p.armsOut ? -38 : -6;
    if (who.balloon) outR = kBalloonArmFront;
    add(part(asset(who, "arm_b"), kArmBox, shL, outL, -1, 1));
    add(part(asset(who, "torso_front"), kTorsoBox, hip));
    add(part(asset(who, who.bagArm && !p.armsOut ? "arm_f" : "arm_fe"), kArmBox, shR, outR));
    add(part(asset(who, p.head), kHeadBox, neck, p.tilt));
  } else {
    Pt s = rotate({2, -kShoulderUp}, p.lean);
    Pt n = rotate({2, -kNeckUp}, p.lean);
    Pt sh{hip.x + s.x, hip.y + s.y};
    Pt neck{hip.x + n.x, hip.y + n.y};
    add(part(asset(who, "arm_b"), kArmBox, sh, p.armB));
    add(part(asset(who, "leg_b"), kLegBox, hip, p.legB));
    add(part(asset(who, "leg_f"), kLegBox, hip, p.legF));
    add(part(asset(who, "torso"), kTorsoBox, hip, p.lean));
    add(part(asset(who, p.head), kHeadBox, neck, p.lean + p.tilt));
    add(part(asset(who, "arm_f"), kArmBox, sh, who.balloon ? kBalloonArm : p.armF));
  }
  if (who.balloon) add(part("char_fx_balloon", kBalloonBox, balloonHand(p), p.front ? 4 : 22));
}

// Drawing k of n of a walk: legs swing by `stride` degrees, arms against
// them, the body lowest when the legs are apart.
Pose walkPose(int k, int n, double stride, double lean, const std::string& head) {
  double ph = 2 * kPi * k / n, s = std::sin(ph);
  Pose p;
  p.legF = -stride * s;
  p.legB = stride * s;
  p.armF = 0.9 * stride * s;
  p.armB = -0.9 * stride * s;
  p.bob = 5 * s * s - 1;
  p.lean = lean;
  p.tilt = 1.5 * std::sin(2 * ph);
  p.head = head;
  return p;
}

constexpr int kWalkDrawings = 10, kWalkHold = 4;   // 40 ticks a cycle, 160 units at 4 a tick
constexpr int kHurryDrawings = 8, kHurryHold = 2;  // 16 ticks a cycle

Symbol cycle(const Person& who, int drawings, int hold, double stride, double lean,
             const std::string& head) {
  Symbol s;
  s.frames = drawings * hold;
  for (int k = 0; k < drawings; ++k)
    drawPose(s.items, who, walkPose(k, drawings, stride, lean, head), k * hold + 1,
             (k + 1) * hold);
  return s;
}

Symbol still(const Person& who, const Pose& p) {
  Symbol s;
  drawPose(s.items, who, p, 1, 1);
  return s;
}

// The turn: 30 drawings that keep walking while the head, then the body,
// turn to the viewer (towards the couple), ending wide-eyed.
Symbol turn(const Person& who, const std::string& turnClass) {
  Symbol s;
  s.frames = kTurnClipFrames;
  s.base = turnClass;
  for (int f = 1; f <= kTurnClipFrames; ++f) {
    int k = (f - 1) / kWalkHold;
    double fade = f <= 20 ? 1.0 : (30 - f) / 10.0;  // the stride dies down
    Pose p = walkPose(k % kWalkDrawings, kWalkDrawings, 20 * fade, 0, "head");
    if (f > 8) p.head = "head_front";
    if (f > 16) p.front = true;
    if (f > 24) p.head = "head_wow";
    drawPose(s.items, who, p, f, f);
  }
  return s;
}

// Looking: turned to the viewer, wide-eyed, arms out, a small breath.
Symbol look(const Person& who) {
  Symbol s;
  s.frames = 24;
  for (int k = 0; k < 4; ++k) {
    Pose p;
    p.front = true;
    p.head = "head_wow";
    p.armsOut = true;
    p.bob = k == 1 || k == 2 ? 1.5 : 0;
    p.tilt = k < 2 ? 2 : -2;
    drawPose(s.items, who, p, k * 6 + 1, (k + 1) * 6);
  }
  return s;
}

// The "!" bubble over a looking head: pops in (frames 1-5), then bobs (frames
// 6-30, over and over: the pop is not played again).
Symbol bangPop() {
  Symbol s;
  s.frames = 30;
  s.loopFrom = 6;
  const double pop[5] = {0.4, 0.8, 1.15, 1.05, 1.0};
  for (int f = 1; f <= 30; ++f) {
    double sc = f <= 5 ? pop[f - 1] : 1.0;
    double dy = f <= 5 ? 0 : -3 * std::sin(2 * kPi * (f - 6) / 25.0);
    s.items.push_back(span(part("char_fx_bang", kBangBox, {0, dy}, 0, sc, sc), f, f));
  }
  return s;
}

// The released balloon: rises, sways and floats off in 40 ticks.
Symbol balloonFlight() {
  Symbol s;
  s.frames = kBalloonFrames;
  s.base = "vjxcvnxmvcv_251";
  for (int f = 1; f <= kBalloonFrames; ++f) {
    double t = f - 1;
    Item it = part("char_fx_balloon", kBalloonBox,
                   {14 * std::sin(t / 5.0) + 1.2 * t, -0.18 * t * t - 3 * t}, 8 * std::sin(t / 6.0));
    it.at.alpha = f < 30 ? 1.0 : std::max(0.0, (40 - f) / 10.0);
    s.items.push_back(span(std::move(it), f, f));
  }
  return s;
}

// Transparent press area, 100 x 100; the holder scales it to the figure.
Symbol hitArea() {
  Symbol s;
  s.items.push_back(rt::fill(0, 0, 100, 100, 0x00000000));
  return s;
}

Item hitItem(double x, double y, double w, double h) {
  Item it = rt::place("hit", "hitArea", x, y, w / 100.0, h / 100.0);
  return it;
}

// One passer-by: its own walk, turn, look and held drawings, and the watcher
// symbol with the frames the rules show.
struct Onlooker {
  std::string symbol;     // watcher symbol name
  Person who;
  bool fromRight;         // enters at the right and walks left (mirrored)
  std::string turnClass;  // behaviour class of its turn clip
  int scene;              // 1..4
};

// The tag at the edge of the picture for a passer-by that is out of sight
// and still watching: its startled face and its "!" in a frame whose arrow
// points to the side it comes back from (the right side's to the right).
// Drawn with the arrow's tip at the origin; it pops in (frames 1-6), then
// nudges towards the edge and back, once a second.
Symbol edgeMark(const Onlooker& o) {
  const double m = o.fromRight ? 1 : -1;
  constexpr int kPop = 6, kNudge = 30;
  const double pop[kPop] = {0.3, 0.7, 1.12, 1.04, 0.98, 1.0};
  Symbol s;
  s.frames = kPop + kNudge;
  s.loopFrom = kPop + 1;
  for (int f = 1; f <= s.frames; ++f) {
    const double sc = f <= kPop ? pop[f - 1] : 1.0;
    const double dx = f <= kPop ? 0 : 5 * std::sin(2 * kPi * (f - kPop - 1) / kNudge);
    // A point of the right-pointing drawing, scaled about the tip, nudged and mirrored.
    auto at = [&](Pt p) { return Pt{m * (p.x * sc + dx), p.y * sc}; };
    s.items.push_back(span(part("char_fx_edge", kEdgeBox, at({0, 0}), 0, m * sc, sc), f, f));
    s.items.push_back(span(
        part(asset(o.who, "head_wow"), kHeadBox, at({-68, 18}), 0, 0.48 * sc, 0.48 * sc), f, f));
    s.items.push_back(
        span(part("char_fx_bang", kBangBox, at({-102, -28}), 0, 0.66 * sc, 0.66 * sc), f, f));
  }
  return s;
}

void defineOnlooker(rt::Library& lib, const Onlooker& o) {
  const std::string id = o.symbol;
  const double m = o.fromRight ? -1 : 1;
  lib.define(id + "_walk", cycle(o.who, kWalkDrawings, kWalkHold, 20, 0, "head"));
  lib.define(id + "_turn", turn(o.who, o.turnClass));
  lib.define(id + "_look", look(o.who));
  lib.define(id + "_held", still(o.who, walkPose(1, kWalkDrawings, 20, 0, "head")));
  lib.define("EdgeMark_" + id, edgeMark(o));

  Symbol s;
  s.playing = false;
  auto at = [&](const std::string& sym, int from, int to) {
    s.items.push_back(span(rt::place({}, sym, 0, 0, m, 1), from, to));
  };
  auto turnAt = [&](int f) {
    s.items.push_back(span(rt::place("turn_mc", id + "_turn", 0, 0, m, 1), f, f));
  };
  // The bubble over the looking head, unmirrored so that the "!" reads.
  auto bangAt = [&](int f) {
    s.items.push_back(span(rt::place({}, "BangPop", 34 * m, -296), f, f));
  };
  // The same bubble, smaller, over an onlooker that has looked and walks on
  // still watching (the rules show it while its catch flag is set).
  auto alertAt = [&](int f) {
    Item it = span(rt::place("alert_mc", "BangPop", 30 * m, -300, 0.7, 0.7), f, f);
    it.visible = false;
    s.items.push_back(std::move(it));
  };
  // Scenes 2 and 4: walk, turn, look, sent away, held walk, held sent away.
  auto sixFrames = [&](const char* base) {
    s.frames = kOnlookerHeldAway;
    s.base = base;
    s.labels = {{"walk", kOnlookerWalk},         {"turn", kOnlookerTurn},
                {"look", kOnlookerLook},         {"away", kOnlookerAway},
                {"heldWalk", kOnlookerHeldWalk}, {"heldAway", kOnlookerHeldAway}};
    at(id + "_walk", kOnlookerWalk, kOnlookerWalk);
    turnAt(kOnlookerTurn);
    at(id + "_look", kOnlookerLook, kOnlookerLook);
    bangAt(kOnlookerLook);
    at(id + "_away", kOnlookerAway, kOnlookerAway);
    at(id + "_held", kOnlookerHeldWalk, kOnlookerHeldWalk);
    at(id + "_heldAway", kOnlookerHeldAway, kOnlookerHeldAway);
    alertAt(kOnlookerWalk);
    alertAt(kOnlookerHeldWalk);
  };
  if (o.scene == 2) {
    Person free = o.who;
    free.balloon = false;
    lib.define(id + "_away", cycle(free, kHurryDrawings, kHurryHold, 30, 9, "head_huff"));
    lib.define(id + "_heldAway", still(free, walkPose(2, kHurryDrawings, 30, 9, "head_huff")));
    sixFrames("redeye_237");
    // Let go at the hand of the look: the flight starts where the balloon was.
    Pose lookPose;
    lookPose.front = true;
    Pt hand = balloonHand(lookPose);
    s.items.push_back(
        span(rt::place("baloon_mc", "vjxcvnxmvcv_251", hand.x * m, hand.y, m, 1), 4, 4));
  } else if (o.scene == 4) {
    lib.define(id + "_away", cycle(o.who, kWalkDrawings, kWalkHold, 24, 8, "head_huff"));
    lib.define(id + "_heldAway", still(o.who, walkPose(2, kWalkDrawings, 24, 8, "head_huff")));
    sixFrames("Symbol5_193");
  } else {
    s.frames = kOnlookerHeld;
    s.base = "Symbol5_193";
    s.labels = {{"walk", kOnlookerWalk},
                {"turn", kOnlookerTurn},
                {"look", kOnlookerLook},
                {"held", kOnlookerHeld}};
    at(id + "_walk", kOnlookerWalk, kOnlookerWalk);
    turnAt(kOnlookerTurn);
    at(id + "_look", kOnlookerLook, kOnlookerLook);
    bangAt(kOnlookerLook);
    // Scene 3's left passer-by also shows frame 4 after a tap: offended.
    if (o.scene == 3 && !o.fromRight) {
      lib.define(id + "_huff", still(o.who, walkPose(1, kWalkDrawings, 20, 6, "head_huff")));
      at(id + "_huff", kOnlookerHeld, kOnlookerHeld);
    } else {
      at(id + "_held", kOnlookerHeld, kOnlookerHeld);
    }
    alertAt(kOnlookerWalk);
    alertAt(kOnlookerHeld);
  }
  s.items.push_back(hitItem(-70, -300, 140, 300));
  lib.define(id, std::move(s));
}

// ------------------------------------------------------------------ couple

// Seated side by side on the seat, the origin on the seat between them.
constexpr double kSeatHalf = 46;  // each sits this far from the middle
constexpr double kSitHip = -8;    // torso pivot above the seat

enum class CoupleMood { Idle, Kiss, Caught };

void drawCouple(std::vector<Item>& out, CoupleMood mood, double breath, int from, int to) {
  auto add = [&](Item it) { out.push_back(span(std::move(it), from, to)); };
  const double bx = -kSeatHalf, gx = kSeatHalf;
  const double hy = kSitHip + breath;
  const double sh = hy - kShoulderUp + 2;
  // The boy's arm round her back, behind both.
  add(part("char_boy_arm_b", kArmBox, {bx + kFrontShoulderX, sh}, -74));
  add(part("char_boy_sitlegs", kSitLegsBox, {bx, 0}));
  add(part("char_girl_sitlegs", kSitLegsBox, {gx, 0}));
  add(part("char_boy_torso_front", kTorsoBox, {bx, hy}));
  add(part("char_boy_arm_fe", kArmBox, {bx - kFrontShoulderX, sh}, 10, -1, 1));
  add(part("char_girl_torso_front", kTorsoBox, {gx, hy}, 0, -1, 1));
  add(part("char_girl_arm_fe", kArmBox, {gx + kFrontShoulderX, sh}, -10));
  add(part("char_girl_arm_fe", kArmBox, {gx - kFrontShoulderX, sh}, 14, -1, 1));
  Pt boyNeck{bx, hy - kNeckUp}, girlNeck{gx, hy - kNeckUp};
  switch (mood) {
    case CoupleMood::Idle:
      add(part("char_boy_head_front", kHeadBox, boyNeck, 3));
      add(part("char_girl_head_front", kHeadBox, girlNeck, -3, -1, 1));
      break;
    case CoupleMood::Kiss:
      add(part("char_boy_head_kiss", kHeadBox, boyNeck, 9));
      add(part("char_girl_head_kiss", kHeadBox, girlNeck, -9, -1, 1));
      break;
    case CoupleMood::Caught:
      add(part("char_boy_head_blush", kHeadBox, boyNeck, -5));
      add(part("char_girl_head_blush", kHeadBox, girlNeck, 5));
      break;
  }
}

Symbol coupleIdle() {
  Symbol s;
  s.frames = 48;
  for (int k = 0; k < 8; ++k)
    drawCouple(s.items, CoupleMood::Idle, 1.5 - 1.5 * std::cos(2 * kPi * k / 8), k * 6 + 1,
               (k + 1) * 6);
  return s;
}

// Kissing: heads together, three hearts rising in turn.
Symbol coupleKiss() {
  Symbol s;
  s.frames = 36;
  for (int k = 0; k < 6; ++k)
    drawCouple(s.items, CoupleMood::Kiss, 1 - std::cos(2 * kPi * k / 6), k * 6 + 1, (k + 1) * 6);
  for (int f = 1; f <= 36; ++f) {
    for (int h = 0; h < 3; ++h) {
      double t = std::fmod(f - 1 + h * 12, 36.0) / 36.0;  // 0..1 along a heart's rise
      double sc = 0.6 + 0.6 * std::min(1.0, t * 3);
      Item it = part("char_fx_heart", kHeartBox,
                     {(h - 1) * 18 + 12 * std::sin(t * 2 * kPi + h), -170 - 140 * t}, 0, sc, sc);
      it.at.alpha = t < 0.7 ? 1.0 : (1 - t) / 0.3;
      s.items.push_back(span(std::move(it), f, f));
    }
  }
  return s;
}

// Caught: startled and blushing, a drop of sweat sliding down.
Symbol coupleCaught() {
  Symbol s;
  s.frames = 24;
  drawCouple(s.items, CoupleMood::Caught, 0, 1, 24);
  for (int f = 1; f <= 24; ++f) {
    double t = (f - 1) / 24.0;
    Item a = part("char_fx_sweat", kSweatBox, {-kSeatHalf - 46, -170 + 26 * t});
    Item b = part("char_fx_sweat", kSweatBox, {kSeatHalf + 46, -176 + 26 * t}, 0, -1, 1);
    a.at.alpha = b.at.alpha = 1 - t * 0.8;
    s.items.push_back(span(std::move(a), f, f));
    s.items.push_back(span(std::move(b), f, f));
  }
  return s;
}

// The two halves of the couple walking in, placed at the couple's place (the
// seat): the standing figure is drawn on the ground, 76 below the seat.
Symbol walkIn(const std::string& walkSymbol, double x, double mirror) {
  Symbol s;
  s.items.push_back(rt::place({}, walkSymbol, x, 76, mirror, 1));
  return s;
}

// ------------------------------------------------------------------ peekers

struct Occluder {
  std::string asset;  // scenery piece drawn over the peeker, canvas box
  double x, y, w, h;
};

struct Peeker {
  std::string symbol;
  std::string poseReturn;  // return clip in the sent-away pose (empty: none)
  std::string bust;      // char_peek_<id>
  Pt spot;               // where the peeker is placed (its indicator spot)
  Pt at;                 // canvas place of the bust's pivot when shown
  double scale, lean;    // lean: degrees, negative leans to the left
  Pt hide;               // how far the bust moves to get out of sight
  Occluder cover;
};

constexpr int kPeekerFrames = 20;

void definePeeker(rt::Library& lib, const Peeker& p) {
  Symbol s;
  s.frames = kPeekerFrames;
  s.playing = false;
  s.base = "Symbol5_193";
  s.labels = {{"idle", kPeekerIdle},
              {"shown", kPeekerShown},
              {"away", kPeekerAwayPose},
              {"exit", kPeekerExitRun}};
  const std::string shownName = p.symbol + "_shown";
  // Shown: leaning out and staring, swaying a little.
  {
    Symbol lean;
    lean.frames = 40;
    for (int k = 0; k < 8; ++k) {
      double ph = 2 * kPi * k / 8;
      Pt at{p.at.x - p.spot.x + 2 * std::sin(ph), p.at.y - p.spot.y + 1.5 * std::cos(ph)};
      lean.items.push_back(
          span(part(p.bust, kBustBox, at, p.lean + 2 * std::sin(ph), p.scale, p.scale), k * 5 + 1,
               (k + 1) * 5));
    }
    lib.define(shownName, std::move(lean));
  }
  s.items.push_back(span(rt::place({}, shownName, 0, 0), kPeekerShown, kPeekerShown));
  // The "!" over the staring head, so that a player sees who watches.
  {
    // Beside the head, on the side towards the middle of the scene (clear
    // of the canvas edges and of the HUD above).
    const double towardsMiddle = p.at.x > layout::kCanvasWidth / 2 ? -1 : 1;
    Pt over = rotate({75 * towardsMiddle * p.scale, -115 * p.scale}, p.lean);
    s.items.push_back(span(rt::place({}, "BangPop", p.at.x - p.spot.x + over.x,
                                     p.at.y - p.spot.y + over.y, 0.8, 0.8),
                           kPeekerShown, kPeekerShown));
  }
  // Sent away: ducking, hands up; then the exit run sinks out of sight.
  const std::string duck = p.bust + "_duck";
  Pt base{p.at.x - p.spot.x, p.at.y - p.spot.y};
  s.items.push_back(span(part(duck, kBustBox, {base.x + p.hide.x * 0.15, base.y + p.hide.y * 0.15},
                              p.lean * 0.5, p.scale, p.scale),
                         kPeekerAwayPose, kPeekerAwayPose));
  for (int f = kPeekerExitRun; f <= kPeekerFrames; ++f) {
    double t = (f - 3.0) / (kPeekerFrames - 3.0);  // 0..1 over the run
    double e = t * t * (3 - 2 * t);
    Item it = part(duck, kBustBox, {base.x + p.hide.x * e, base.y + p.hide.y * e},
                   p.lean * (1 - e), p.scale, p.scale);
    it.at.alpha = t < 0.6 ? 1.0 : std::max(0.0, (1 - t) / 0.4);
    s.items.push_back(span(std::move(it), f, f));
  }
  // Return clips: a backstop in the sent-away pose (it acts after the pose's
  // own 2000 ms, so the pose always ends at 2000 ms), and one over the exit
  // run that brings a run stopped half way back to idle.
  if (!p.poseReturn.empty())
    s.items.push_back(span(rt::place({}, p.poseReturn, 0, 0), kPeekerAwayPose, kPeekerAwayPose));
  s.items.push_back(span(rt::place({}, "awrewtr_234", 0, 0), kPeekerExitRun, kPeekerFrames));
  // The scenery in front of the peeker, on every frame.
  s.items.push_back(
      rt::image(p.cover.asset, p.cover.x - p.spot.x, p.cover.y - p.spot.y, p.cover.w, p.cover.h));
  // Tap area over the head and shoulders while shown or ducking.
  double hw = 70 * p.scale, hh = 150 * p.scale;
  s.items.push_back(span(hitItem(base.x - hw, base.y - hh - 10 * p.scale, 2 * hw, hh + 40 * p.scale),
                         kPeekerShown, kPeekerAwayPose));
  lib.define(p.symbol, std::move(s));
}

// The indicator: at rest nothing shows; the announce run (frames 2-30) is a
// warning badge that pops in and pulses three times with a ring widening out.
// The badge hangs below the spot, clear of the HUD above.
Symbol indicator() {
  Symbol s;
  s.frames = kAnnounceLast;
  s.playing = false;
  s.base = "dfgdfg_146";
  s.labels = {{"rest", kIndicatorRest}, {"announce", kAnnounceFirst}};
  constexpr double kBadgeDrop = 48;
  for (int f = kAnnounceFirst; f <= kAnnounceLast; ++f) {
    double t = (f - 2) / 28.0;
    double ph = std::fmod(t * 3, 1.0);  // phase within one of three pulses
    double pop = f == 2 ? 0.5 : f == 3 ? 0.85 : 1.0;
    double sc = pop * (1 + 0.16 * std::sin(ph * kPi));
    Item ring = part("char_fx_ring", kBadgeBox, {0, kBadgeDrop}, 0, 0.9 + ph * 0.8, 0.9 + ph * 0.8);
    ring.at.alpha = 1 - ph;
    s.items.push_back(span(std::move(ring), f, f));
    s.items.push_back(span(part("char_fx_badge", kBadgeBox, {0, kBadgeDrop}, 6 * std::sin(ph * 2 * kPi), sc, sc), f, f));
  }
  return s;
}

}  // namespace

void defineCharacterSymbols(rt::Library& lib) {
  lib.define("hitArea", hitArea());
  lib.define("BangPop", bangPop());
  lib.define("vjxcvnxmvcv_251", balloonFlight());
  lib.define("dfgdfg_146", indicator());

  // The couple, and its halves walking in.
  Person boy{"boy"}, girl{"girl"};
  lib.define("boy_walk", cycle(boy, kWalkDrawings, kWalkHold, 20, 0, "head"));
  lib.define("girl_walk", cycle(girl, kWalkDrawings, kWalkHold, 20, 0, "head"));
  lib.define("BoyWalkIn", walkIn("boy_walk", -kSeatHalf, 1));
  lib.define("GirlWalkIn", walkIn("girl_walk", kSeatHalf, -1));
  lib.define("CoupleIdle", coupleIdle());
  lib.define("CoupleKiss", coupleKiss());
  lib.define("CoupleCaught", coupleCaught());
  for (int n = 1; n <= 4; ++n) {
    Symbol c;
    c.frames = kCoupleFrames;
    c.playing = false;
    c.labels = {{"idle", kCoupleIdle}, {"kiss", kCoupleKissing}, {"caught", kCoupleCaught}};
    c.items.push_back(rt::frame(rt::place({}, "CoupleIdle", 0, 0), kCoupleIdle));
    c.items.push_back(rt::frame(rt::place({}, "CoupleKiss", 0, 0), kCoupleKissing));
    c.items.push_back(rt::frame(rt::place({}, "CoupleCaught", 0, 0), kCoupleCaught));
    // One press area over both of them, so a press between them counts too.
    c.items.push_back(rt::fill(-120, -190, 240, 270, 0x00000000));
    lib.define("Couple" + std::to_string(n), std::move(c));
  }

  // Passers-by: scene 1 has three a side, the other scenes one.
  const Onlooker onlookers[] = {
      {"Walker_jogger", {"jogger"}, true, "asasa_69", 1},
      {"Walker_shopper", {"shopper", false, true}, true, "dgdfg_180", 1},
      {"Walker_reader", {"reader"}, true, "fgteryr6ty_376", 1},
      {"Walker_runner", {"runner"}, false, "gerter_353", 1},
      {"Walker_granny", {"granny", false, true}, false, "dfgdrfhd_245", 1},
      {"Walker_gent", {"gent"}, false, "dfgdfgfgf_90", 1},
      {"Walker_fairdad", {"fairdad", true}, true, "set43568_393", 2},
      {"Walker_fairgirl", {"fairgirl", true}, false, "gerter_353", 2},
      {"Walker_nightman", {"nightman"}, true, "hgjghjgh_410", 3},
      {"Walker_nightlady", {"nightlady"}, false, "dfgdrfhd_245", 3},
      {"Walker_surfer", {"surfer"}, true, "asasa_69", 4},
      {"Walker_sunlady", {"sunlady", false, true}, false, "dfgdfgfgf_90", 4},
  };
  for (const auto& o : onlookers) defineOnlooker(lib, o);

  // Peekers, by scene, at the spots where the indicator announces them.
  const Peeker peekers[] = {
      // Funfair: over the tent roof, at the ticket window, in the top gondola.
      {"Peeker2_1", "vbnvbnvn_106", "char_peek_s2a", {1052.05, 248.7}, {1098, 240}, 0.78, -12, {10, 95},
       {"scene2_tentroof", 837, 120, 430, 250}},
      {"Peeker2_2", "", "char_peek_s2b", {718, 104.85}, {718, 350}, 0.62, 0, {0, 60},
       {"scene2_boothfront", 634, 326, 168, 104}},
      {"Peeker2_3", "gfgfg_291", "char_peek_s2c", {298.55, 246.75}, {300, 220}, 0.56, 6, {0, 50},
       {"scene2_gondola", 255, 175, 90, 95}},
      // Street: in the three dark windows.
      {"Peeker3_1", "", "char_peek_s3a", {1230.75, 192.15}, {1230, 300}, 0.56, -4, {0, 78},
       {"scene3_peek1", 1171, 290, 118, 68}},
      {"Peeker3_2", "vbnvbnvn_106", "char_peek_s3b", {54.85, 192.15}, {55, 300}, 0.56, 4, {0, 78},
       {"scene3_peek2", -4, 290, 118, 68}},
      {"Peeker3_3", "", "char_peek_s3c", {1001.85, 217.25}, {1002, 324}, 0.56, -4, {0, 34},
       {"scene3_peek3", 941, 314, 122, 68}},
      // Seaside: round the hut, out of the tower cabin, among the palm fronds.
      {"Peeker4_1", "gfgfg_291", "char_peek_s4a", {1071.7, 413.75}, {1084, 442}, 0.7, -18, {86, 10},
       {"scene4_hutside", 1066, 326, 148, 164}},
      {"Peeker4_2", "", "char_peek_s4b", {633.75, 77.75}, {560, 180}, 0.5, -20, {70, 0},
       {"scene4_tower", 548, 114, 172, 92}},
      {"Peeker4_3", "", "char_peek_s4c", {1007.3, 235.95}, {1010, 262}, 0.52, 0, {0, 60},
       {"scene4_fronds", 840, 160, 340, 180}},
  };
  for (const auto& p : peekers) definePeeker(lib, p);
}

}  // namespace art
