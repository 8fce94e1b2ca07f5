// The level layouts "level1".."level8": one layout per scene, built from the
// scene's table below; levels k and k + 4 (easy and difficult) share scene k.
//
// Back to front: the scene's background and scenery pieces, the two halves of
// the couple that walk in (`boy`, `girl`), the couple `char_mc`, the
// passers-by, the peekers with the indicator (scenes 2-4), the edge markers
// of the passers-by that are out of sight (`Ledge_mc`, `Redge_mc`), and the HUD of
// every level last (art::hudItems()).
//
// Places are design units on the 1280 x 810 canvas. The passers-by stand at
// their side's re-entry x, out of sight, on a lane (their y) that keeps their
// feet on the footpath in front of the scenery; the right side walks a little
// nearer the viewer than the left, so that two crossing figures overlap as
// near and far. The peekers stand at their indicator spots (their drawings
// sit behind the scenery near the spot); the indicator rests at its parking
// place right of the canvas.
//
// The stage's own items (couple, halves, watchers) exist on the "play" frame
// only: the pass through "try" removes them, and coming back to "play" builds
// them afresh at their start frames and places.
#include <string>
#include <tuple>
#include <vector>

#include "art/art.h"
#include "art/layout.h"

namespace art {

namespace {

struct Piece {
  const char* asset;
  double x, y, w, h;
};

struct Walker {
  const char* instance;
  const char* symbol;
};

struct SceneLayout {
  int scene;
  int frames;                  // 2 in scene 1 ("play", "try"), else 3
  std::vector<Piece> scenery;  // back to front
  double seatY;                // the couple sits here, centred at x 640
  double leftLane, rightLane;  // feet y of the passers-by of each side
  double leftEntry, rightEntry;
  std::vector<Walker> left, right;
  std::vector<std::string> peekers;  // man1..3 symbols; empty in scene 1
};

const std::vector<SceneLayout>& scenes() {
  static const std::vector<SceneLayout> all = {
      // City park by day: bench under the big tree, footpath across the width.
      {1, 2, {{"scene1_back", 0, 0, 1280, 810}}, 624, 772, 786, -350, 1520,
       {{"Lchar_mc1", "Walker_runner"}, {"Lchar_mc2", "Walker_granny"}, {"Lchar_mc3", "Walker_gent"}},
       {{"Rchar_mc1", "Walker_jogger"}, {"Rchar_mc2", "Walker_shopper"}, {"Rchar_mc3", "Walker_reader"}},
       {}},
      // Funfair at dusk: big wheel, ticket booth, tent.
      {2, 3,
       {{"scene2_back", 0, 0, 1280, 810},
        {"scene2_gondola", 255, 175, 90, 95},
        {"scene2_booth", 630, 120, 176, 105},
        {"scene2_tent", 837, 120, 430, 530}},
       624, 772, 786, -350, 1600,
       {{"Lchar_mc1", "Walker_fairgirl"}},
       {{"Rchar_mc1", "Walker_fairdad"}},
       {"Peeker2_1", "Peeker2_2", "Peeker2_3"}},
      // Street at night: house fronts with lit windows, lamps, a bench.
      {3, 3, {{"scene3_back", 0, 0, 1280, 810}, {"scene3_front", 0, 0, 1280, 810}}, 624, 770, 786,
       -430, 1600,
       {{"Lchar_mc1", "Walker_nightlady"}},
       {{"Rchar_mc1", "Walker_nightman"}},
       {"Peeker3_1", "Peeker3_2", "Peeker3_3"}},
      // Seaside: the couple on a driftwood log; tower, palm and beach hut.
      {4, 3,
       {{"scene4_back", 0, 0, 1280, 810},
        {"scene4_tower", 548, 114, 172, 92},
        {"scene4_palm", 840, 150, 340, 500},
        {"scene4_hut", 1050, 315, 260, 325}},
       624, 774, 790, -350, 1600,
       {{"Lchar_mc1", "Walker_sunlady"}},
       {{"Rchar_mc1", "Walker_surfer"}},
       {"Peeker4_1", "Peeker4_2", "Peeker4_3"}},
  };
  return all;
}

// A side's edge marker: frame k shows the tag of the side's onlooker k (its
// face), so that the rules show the frame of the onlooker that is away.
rt::Symbol edgeMarks(const std::vector<Walker>& side) {
  rt::Symbol s;
  s.frames = static_cast<int>(side.size());
  s.playing = false;
  for (int k = 1; k <= s.frames; ++k) {
    rt::Item mark = rt::place(
        "mark", std::string("EdgeMark_") + side[static_cast<std::size_t>(k - 1)].symbol, 0, 0);
    mark.mouseEnabled = false;  // a press goes through to what lies under it
    s.items.push_back(rt::frame(std::move(mark), k));
  }
  return s;
}

// Where the edge markers stand: the arrow's tip just inside the picture's
// edge, at the height of the passers-by's heads on their lane.
constexpr double kEdgeInset = 8, kEdgeAboveLane = 250;

rt::Symbol levelSymbol(const SceneLayout& sc, int level) {
  rt::Symbol s;
  s.frames = sc.frames;
  s.labels = {{"play", 1}, {"try", 2}};
  s.playing = false;
  auto stageItem = [&](rt::Item it) { s.items.push_back(rt::frame(std::move(it), 1)); };

  for (const Piece& p : sc.scenery) s.items.push_back(rt::image(p.asset, p.x, p.y, p.w, p.h));

  stageItem(rt::place("boy", "BoyWalkIn", layout::kBoyStart.x, sc.seatY));
  stageItem(rt::place("girl", "GirlWalkIn", layout::kGirlStart.x, sc.seatY));
  stageItem(rt::place("char_mc", "Couple" + std::to_string(sc.scene), layout::kCoupleX, sc.seatY));

  for (const Walker& w : sc.left) stageItem(rt::place(w.instance, w.symbol, sc.leftEntry, sc.leftLane));
  for (const Walker& w : sc.right)
    stageItem(rt::place(w.instance, w.symbol, sc.rightEntry, sc.rightLane));

  if (!sc.peekers.empty()) {
    const auto& spots = layout::kPeekerSpots[sc.scene - 2];
    for (int i = 0; i < 3; ++i)
      stageItem(rt::place("man" + std::to_string(i + 1), sc.peekers[static_cast<std::size_t>(i)],
                          spots[i].x, spots[i].y));
    stageItem(rt::place("indicator_mcc", "dfgdfg_146", layout::kIndicatorParking.x,
                          layout::kIndicatorParking.y));
  }

  // In front of the scene and behind the HUD; hidden until an onlooker that
  // still watches is out of sight, and never in the way of a press.
  const std::string marks = "EdgeMarks" + std::to_string(sc.scene);
  for (auto [name, x, y, sym] :
       {std::tuple{"Ledge_mc", kEdgeInset, sc.leftLane - kEdgeAboveLane, marks + "L"},
        std::tuple{"Redge_mc", layout::kCanvasWidth - kEdgeInset, sc.rightLane - kEdgeAboveLane,
                   marks + "R"}}) {
    rt::Item it = rt::place(name, sym, x, y);
    it.visible = false;
    it.mouseEnabled = false;
    stageItem(std::move(it));
  }

  for (rt::Item& it : hudItems(level)) s.items.push_back(std::move(it));
  return s;
}

}  // namespace

void defineSceneSymbols(rt::Library& lib) {
  for (const SceneLayout& sc : scenes()) {
    lib.define("EdgeMarks" + std::to_string(sc.scene) + "L", edgeMarks(sc.left));
    lib.define("EdgeMarks" + std::to_string(sc.scene) + "R", edgeMarks(sc.right));
  }
  for (const SceneLayout& sc : scenes())
    for (int level : {sc.scene, sc.scene + 4})
      lib.define("level" + std::to_string(level), levelSymbol(sc, level));
}

}  // namespace art
