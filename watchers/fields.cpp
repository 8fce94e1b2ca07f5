// The console's names for the watchers' own state: the one place where the
// game's public field names of the onlookers and peekers meet the members
// that hold them. They are added to the level's field table through the
// watch port (the shared state's names are in level/fields.cpp).
#include "runtime/json.h"
#include "watchers/stage_watchers.h"

namespace watchers {

void StageWatchers::registerFields() {
  auto onlookerName = [](const Side& s) {
    return rt::JsonGetter(
        [&s] { return s.onlookerName.empty() ? "null" : rt::jsonString(s.onlookerName); });
  };
  port_.addField("RcharSelect", onlookerName(right_));
  port_.addField("LcharSelect", onlookerName(left_));
  port_.addField("Rightposition", &right_.turnPoint);
  port_.addField("Leftposition", &left_.turnPoint);
  port_.addField("Rcharview", &right_.inView);
  port_.addField("Lcharview", &left_.inView);
  port_.addField("count2", &right_.orderPosition);
  port_.addField("count1", &left_.orderPosition);
  port_.addField("fastVar1", &right_.hurrying);
  port_.addField("fastVar2", &left_.hurrying);
  port_.addField("valustor", &shownPeeker_);
}

}  // namespace watchers
