// The console's names for a level's state: the one place where the game's
// public field names meet the members that hold them. The watchers add their
// own names through their port.
#include <string>

#include "level/level.h"
#include "runtime/json.h"

namespace level {

namespace {

using rt::jsonNumber;

std::string json(const std::optional<StageRow>& r) {
  if (!r) return "null";
  return std::string("{\"manCnt\":") + (r->manCnt ? jsonNumber(*r->manCnt) : "null") +
         ",\"maxTime\":" + jsonNumber(r->maxTime) + ",\"charCnt\":" + jsonNumber(r->charCnt) +
         ",\"loadInc\":" + jsonNumber(r->loadInc) + ",\"levelTime\":" + jsonNumber(r->levelTime) +
         "}";
}

std::string json(const std::optional<WaitRow>& r) {
  if (!r) return "null";
  return "{\"LTimedelay\":" + jsonNumber(r->LTimedelay) +
         ",\"RTimedelay\":" + jsonNumber(r->RTimedelay) + "}";
}

template <class T>
std::string json(const std::optional<T>& v) {
  return v ? jsonNumber(double(*v)) : "null";
}

template <class T>
std::string jsonList(const std::vector<T>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + json(list[i]);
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
  f.add("caughtVar", &watchState.leftCaught);
  f.add("caughtVar1", &watchState.rightCaught);
  f.add("caughtVar2", &watchState.peekerCaught);
  f.add("LcharSelectVar", &watchState.leftLookReported);
  f.add("RcharSelectVar", &watchState.rightLookReported);
  f.add("setId", &watchState.peekerTimer);
  f.add("ranCnt", &watchState.peekerPosition);
  // Lists of numbers that name a peeker or an onlooker take only those numbers.
  f.add("genArray", rt::WholesWithin{&watchState.peekerOrder, 1, kPeekers});
  f.add("ranarr", rt::JsonGetter([this] { return jsonList(watchState.sideCoin); }));
  f.add("Lcharwait", &watchState.leftWaitMs);
  f.add("Rcharwait", &watchState.rightWaitMs);
  f.add("baloonVar", &watchState.balloonFlown);
  // Tuning tables.
  f.add("levelArray", rt::JsonGetter([this] { return jsonList(tuning.levelArray); }));
  f.add("gameDetails", rt::JsonGetter([this] { return jsonList(tuning.gameDetails); }));
  f.add("charturnArray", rt::JsonGetter([this] { return jsonList(tuning.charturnArray); }));
  f.add("charturnArray1", rt::JsonGetter([this] { return jsonList(tuning.charturnArray1); }));
  f.add("rightCharArray1", rt::WholesWithin{&tuning.rightCharArray1, 1, kOnlookersPerSide});
  f.add("rightCharArray2", rt::WholesWithin{&tuning.rightCharArray2, 1, kOnlookersPerSide});
  f.add("rightCharArray3", rt::WholesWithin{&tuning.rightCharArray3, 1, kOnlookersPerSide});
  f.add("leftCharArray1", rt::WholesWithin{&tuning.leftCharArray1, 1, kOnlookersPerSide});
  f.add("leftCharArray2", rt::WholesWithin{&tuning.leftCharArray2, 1, kOnlookersPerSide});
  f.add("leftCharArray3", rt::WholesWithin{&tuning.leftCharArray3, 1, kOnlookersPerSide});
  // Read-only facts of the level's tables that have no field of their own.
  f.add("scene", rt::JsonGetter([this] { return jsonNumber(scene.scene); }));
  f.add("difficult",
        rt::JsonGetter([this] { return std::string(table.difficult ? "true" : "false"); }));
  f.add("slot", rt::JsonGetter([this] { return jsonNumber(table.slot); }));
  f.add("unlock", rt::JsonGetter([this] { return rt::jsonString(std::string(table.unlock)); }));
  f.add("afterScreen",
        rt::JsonGetter([this] { return rt::jsonString(std::string(table.afterScreen)); }));
  f.add("firstPeekerMs", rt::JsonGetter([this] { return jsonNumber(table.firstPeekerMs); }));
  f.add("peekerUnitMs", rt::JsonGetter([this] { return jsonNumber(table.peekerUnitMs); }));
  f.add("lanes", rt::JsonGetter([this] {
          return "{\"right\":{\"farLimit\":" + jsonNumber(scene.right.farLimit) +
                 ",\"reEntry\":" + jsonNumber(scene.right.reEntry) +
                 "},\"left\":{\"farLimit\":" + jsonNumber(scene.left.farLimit) +
                 ",\"reEntry\":" + jsonNumber(scene.left.reEntry) +
                 "},\"step\":" + jsonNumber(scene.step) +
                 ",\"fastStep\":" + jsonNumber(scene.fastStep) + "}";
        }));
}

}  // namespace level
