// The console's names for a level's state: the one place where the game's
// public field names meet the members that hold them. The watchers add their
// own names through their port.
#include <string>

#include "level/level.h"
#include "runtime/json.h"

namespace level {

namespace {

using rt::jsonNumber;

// The console prints the tables in the game's public shape: a stage-indexed
// list holds an empty entry 0 ("null") before stage 1, as do the turn tables.

std::string json(const StageTuning& t) {
  return std::string("{\"manCnt\":") + (t.peekers ? jsonNumber(*t.peekers) : "null") +
         ",\"maxTime\":" + jsonNumber(t.reannounceSpreadUnits) +
         ",\"charCnt\":" + jsonNumber(t.reannounceBaseUnits) +
         ",\"loadInc\":" + jsonNumber(t.meterPerTick) +
         ",\"levelTime\":" + jsonNumber(t.countdownSeconds) + "}";
}

std::string json(const OnlookerWaits& w) {
  return "{\"LTimedelay\":" + jsonNumber(w.leftMs) + ",\"RTimedelay\":" + jsonNumber(w.rightMs) +
         "}";
}

std::string json(double v) { return jsonNumber(v); }

std::string json(const std::optional<int>& v) { return v ? jsonNumber(*v) : "null"; }

// [a,b,...], or [null,a,b,...] when `placeholderFirst`.
template <class List>
std::string jsonList(const List& list, bool placeholderFirst = false) {
  std::string out = placeholderFirst ? "[null" : "[";
  bool first = !placeholderFirst;
  for (const auto& v : list) {
    out += (first ? "" : ",") + json(v);
    first = false;
  }
  return out + "]";
}

std::string jsonOrder(const std::vector<int>& order) {
  std::string out = "[";
  for (std::size_t i = 0; i < order.size(); ++i) out += (i ? "," : "") + jsonNumber(order[i]);
  return out + "]";
}

}  // namespace

void Level::registerFields() {
  auto& f = fields_;
  // Stage flow.
  f.add("levels", &flow.stage);
  f.add("level_inc", &flow.stagesDonePlusOne);
  f.add("endVar", &flow.failing);
  f.add("initVar", &flow.firstPlayDone);
  f.add("initVari", &flow.entranceStarted);
  f.add("panvar", &flow.panelScorePending);
  f.add("panvar1", &flow.reopenStagePanel);
  f.add("panvar2", &flow.reopenFailPanel);
  // Meter and lives.
  f.add("loaderFrame", &meter.meterLevel);
  f.add("lifeCnt", &meter.livesLost);
  // Clocks.
  f.add("timerCnt", &clocks.secondsLeft);
  f.add("timeId", &clocks.countdown);
  // Pause.
  f.add("pauseVar", &pauseHome.paused);
  // The watchers' side.
  f.add("caughtVar", &watchState.leftWatching);
  f.add("caughtVar1", &watchState.rightWatching);
  f.add("caughtVar2", &watchState.peekerWatching);
  f.add("LcharSelectVar", &watchState.leftLookReported);
  f.add("RcharSelectVar", &watchState.rightLookReported);
  f.add("setId", &watchState.peekerInterval);
  f.add("ranCnt", &watchState.peekerPosition);
  // Lists of numbers that name a peeker or an onlooker take only those numbers.
  f.add("genArray", rt::WholesWithin{&watchState.peekerOrder, 1, kPeekers});
  f.add("ranarr", rt::JsonGetter([this] { return jsonList(watchState.sideCoin); }));
  f.add("Lcharwait", &watchState.leftWaitMs);
  f.add("Rcharwait", &watchState.rightWaitMs);
  f.add("baloonVar", &watchState.balloonFlown);
  // The tuning tables, read-only.
  f.add("levelArray", rt::JsonGetter([this] { return jsonList(table.stages, true); }));
  f.add("gameDetails", rt::JsonGetter([this] { return jsonList(table.waits, true); }));
  f.add("charturnArray", rt::JsonGetter([this] { return jsonList(scene.rightTurns, true); }));
  f.add("charturnArray1", rt::JsonGetter([this] { return jsonList(scene.leftTurns, true); }));
  // The park's onlooker orders of stages 2, 3 and 4 (empty in the other scenes).
  for (int stage = 2; stage <= kStages; ++stage) {
    const std::size_t s = stageIndex(stage);
    const std::string n = std::to_string(stage - 1);
    f.add("rightCharArray" + n,
          rt::JsonGetter([this, s] { return jsonOrder(scene.rightOrders[s]); }));
    f.add("leftCharArray" + n,
          rt::JsonGetter([this, s] { return jsonOrder(scene.leftOrders[s]); }));
  }
  // Read-only facts of the level's tables that have no field of their own.
  f.add("scene", rt::JsonGetter([this] { return jsonNumber(scene.number); }));
  f.add("difficult",
        rt::JsonGetter([this] { return std::string(table.difficult ? "true" : "false"); }));
  f.add("slot", rt::JsonGetter([this] { return jsonNumber(table.slot); }));
  // The shell's unlock step that the level's completion takes: its mode's.
  f.add("unlock",
        rt::JsonGetter([this] { return rt::jsonString(table.difficult ? "inFun1" : "inFun"); }));
  f.add("afterScreen",
        rt::JsonGetter([this] { return rt::jsonString(std::string(screens::labelOf(table.afterScreen))); }));
  f.add("firstPeekerMs", rt::JsonGetter([this] { return jsonNumber(table.firstPeekerMs); }));
  f.add("peekerUnitMs", rt::JsonGetter([this] { return jsonNumber(table.peekerUnitMs); }));
  f.add("lanes", rt::JsonGetter([this] {
          return "{\"right\":{\"farLimit\":" + jsonNumber(scene.right.farLimit) +
                 ",\"reEntry\":" + jsonNumber(scene.right.reEntry) +
                 "},\"left\":{\"farLimit\":" + jsonNumber(scene.left.farLimit) +
                 ",\"reEntry\":" + jsonNumber(scene.left.reEntry) +
                 "},\"step\":" + jsonNumber(scene.step) +
                 ",\"fastStep\":" + jsonNumber(scene.hurryStep) + "}";
        }));
}

}  // namespace level
