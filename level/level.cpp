#include "level/level.h"

#include <string>

#include "runtime/json.h"

namespace level {

namespace {

std::string num(double v) { return rt::jsonNumber(v); }

std::string json(const std::optional<StageRow>& r) {
  if (!r) return "null";
  return std::string("{\"manCnt\":") + (r->manCnt ? num(*r->manCnt) : "null") +
         ",\"maxTime\":" + num(r->maxTime) + ",\"charCnt\":" + num(r->charCnt) +
         ",\"loadInc\":" + num(r->loadInc) + ",\"levelTime\":" + num(r->levelTime) + "}";
}

std::string json(const std::optional<WaitRow>& r) {
  if (!r) return "null";
  return "{\"LTimedelay\":" + num(r->LTimedelay) + ",\"RTimedelay\":" + num(r->RTimedelay) + "}";
}

template <class T>
std::string json(const std::optional<T>& v) {
  return v ? num(double(*v)) : "null";
}

template <class T>
std::string jsonList(const std::vector<T>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + json(list[i]);
  return out + "]";
}

}  // namespace

Level::Level(int n) : number(n), table(levelTable(n)), scene(sceneTable(levelTable(n).scene)) {
  setTotalFrames(scene.frames);
  addLabel("play", 1);
  addLabel("try", 2);
  // The level shows "play" and stops there; the stage itself is started by the
  // play frame's set-up.
  addFrameScript(1, [this] { stop(); });
  fillTables();
  registerFields();
}

void Level::fillTables() {
  if (!levelArray.empty()) return;
  levelArray.assign(table.levelArray.begin(), table.levelArray.end());
  gameDetails.assign(table.gameDetails.begin(), table.gameDetails.end());
  charturnArray.assign(scene.charturnArray.begin(),
                       scene.charturnArray.begin() + scene.turnCount + 1);
  charturnArray1.assign(scene.charturnArray1.begin(),
                        scene.charturnArray1.begin() + scene.turnCount + 1);
  if (scene.scene == 1) {
    const Sequences& s = sceneOneSequences();
    rightCharArray1 = s.rightCharArray1;
    rightCharArray2 = s.rightCharArray2;
    rightCharArray3 = s.rightCharArray3;
    leftCharArray1 = s.leftCharArray1;
    leftCharArray2 = s.leftCharArray2;
    leftCharArray3 = s.leftCharArray3;
  }
}

const StageRow& Level::stageRow() const {
  return *levelArray.at(static_cast<std::size_t>(std::clamp(levels, 1, kStages)));
}

const WaitRow& Level::waitRow() const {
  return *gameDetails.at(static_cast<std::size_t>(std::clamp(levels, 1, kStages)));
}

app::Shell* Level::shell() const { return app::shellOf(runtime()); }
double& Level::score() const { return shell()->levelScore[static_cast<std::size_t>(table.slot)]; }
int& Level::playSeconds() const { return shell()->tcount[static_cast<std::size_t>(table.slot)]; }
rt::TimerId& Level::playTimer() const { return shell()->tid[static_cast<std::size_t>(table.slot)]; }

void Level::registerFields() {
  auto& f = fields_;
  f.add("levels", &levels);
  f.add("level_inc", &level_inc);
  f.add("loaderFrame", &loaderFrame);
  f.add("lifeCnt", &lifeCnt);
  f.add("timerCnt", &timerCnt);
  f.add("endVar", &endVar);
  f.add("pauseVar", &pauseVar);
  f.add("caughtVar", &caughtVar);
  f.add("caughtVar1", &caughtVar1);
  f.add("caughtVar2", &caughtVar2);
  f.add("timeId", &timeId);
  f.add("setId", &setId);
  f.add("initVar", &initVar);
  f.add("initVari", &initVari);
  f.add("panvar", &panvar);
  f.add("panvar1", &panvar1);
  f.add("panvar2", &panvar2);
  f.add("Lcharwait", &Lcharwait);
  f.add("Rcharwait", &Rcharwait);
  f.add("ranCnt", &ranCnt);
  f.add("genArray", &genArray);
  f.add("ranarr", rt::JsonGetter([this] { return jsonList(ranarr); }));
  f.add("LcharSelectVar", &LcharSelectVar);
  f.add("RcharSelectVar", &RcharSelectVar);
  f.add("baloonVar", &baloonVar);
  f.add("levelArray", rt::JsonGetter([this] { return jsonList(levelArray); }));
  f.add("gameDetails", rt::JsonGetter([this] { return jsonList(gameDetails); }));
  f.add("charturnArray", rt::JsonGetter([this] { return jsonList(charturnArray); }));
  f.add("charturnArray1", rt::JsonGetter([this] { return jsonList(charturnArray1); }));
  f.add("rightCharArray1", &rightCharArray1);
  f.add("rightCharArray2", &rightCharArray2);
  f.add("rightCharArray3", &rightCharArray3);
  f.add("leftCharArray1", &leftCharArray1);
  f.add("leftCharArray2", &leftCharArray2);
  f.add("leftCharArray3", &leftCharArray3);
  // Read-only facts of the level's tables that have no field of their own.
  f.add("scene", rt::JsonGetter([this] { return num(scene.scene); }));
  f.add("difficult", rt::JsonGetter([this] { return std::string(table.difficult ? "true" : "false"); }));
  f.add("slot", rt::JsonGetter([this] { return num(table.slot); }));
  f.add("unlock", rt::JsonGetter([this] { return rt::jsonString(std::string(table.unlock)); }));
  f.add("afterScreen",
        rt::JsonGetter([this] { return rt::jsonString(std::string(table.afterScreen)); }));
  f.add("firstPeekerMs", rt::JsonGetter([this] { return num(table.firstPeekerMs); }));
  f.add("peekerUnitMs", rt::JsonGetter([this] { return num(table.peekerUnitMs); }));
  f.add("lanes", rt::JsonGetter([this] {
          return "{\"right\":{\"farLimit\":" + num(scene.right.farLimit) +
                 ",\"reEntry\":" + num(scene.right.reEntry) + "},\"left\":{\"farLimit\":" +
                 num(scene.left.farLimit) + ",\"reEntry\":" + num(scene.left.reEntry) +
                 "},\"step\":" + num(scene.step) + ",\"fastStep\":" + num(scene.fastStep) + "}";
        }));
}

void registerLevelClasses(rt::Runtime& runtime) {
  for (int n = 1; n <= 8; ++n)
    runtime.registerClass("level" + std::to_string(n), [n] { return std::make_shared<Level>(n); });
}

}  // namespace level
