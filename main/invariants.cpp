/*
 * Tests a running session against rules its state must keep and answers with a sentence about the
 * first one broken, or an empty string. A hook in the runtime notes handlers that run off the
 * display list, and `check` reports that note before it runs the other tests in turn. Counters and
 * saved values are held against the highest seen so far, which outlives a relaunch, so progress
 * lost between two sessions shows too. After a relaunch `relaunched` has to come before the next
 * `check`, since both the session pointer and the hook belong to one session.
 */
#include "main/invariants.h"

#include <sys/stat.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "main/console_names.h"
#include "runtime/fields.h"
#include "runtime/json.h"

#ifndef __EMSCRIPTEN__
#include <sqlite3.h>
#endif

namespace game {

namespace {

// Slot 0 has the bare name, the others a number after it: "tid" for slot 0, "tid2" for slot 2.
std::string slotName(const char* base, int slot) {
  return slot == 0 ? std::string(base) : std::string(base) + std::to_string(slot);
}

// An item by its instance names, for a message ("main.bgClip.Loader_Mc").
std::string nameOf(const rt::DisplayObject* o) {
  std::string out;
  // Walks up from the item, putting each ancestor in front; a null item gives an empty name.
  for (; o; o = o->parent()) {
    auto* clip = dynamic_cast<const rt::Clip*>(o);
    const std::string n = !o->name.empty()                   ? o->name
                          : clip && !clip->className.empty() ? "(" + clip->className + ")"
                                                             : "?";
    out = out.empty() ? n : n + "." + out;
  }
  return out;
}

std::string number(double v) { return rt::jsonNumber(v); }

}  // namespace

// The results are dropped here: the calls are made for the values they record.
Invariants::Invariants(Session& session) : session_(&session) {
  watchHandlers();
  never_back();  // the values to start from
  store();
}

Invariants::~Invariants() = default;

// `highest_` and what is known of the store's file stay as they were; only the hook is set anew,
// on the new session's runtime.
void Invariants::relaunched(Session& session) {
  session_ = &session;
  watchHandlers();
}

void Invariants::watchHandlers() {
  // The hook holds the text weakly, so one that runs after this object has gone finds nothing to
  // lock and returns. A text already there is kept: the first fault since the last check is the
  // one told.
  std::weak_ptr<std::string> fault = handlerFault_;
  session_->runtime().beforeHandler = [fault](const rt::Event& e, const rt::DisplayObject* owner) {
    auto why = fault.lock();
    if (!why || !why->empty()) return;
    const rt::DisplayObject* on = e.currentTarget;
    // Indexed by the event type's numeric value, so the order here must follow that of the
    // enumeration.
    static const char* const kTypes[] = {"press",    "release",     "click",          "over",
                                         "out",      "enter-frame", "added-to-stage", "resize",
                                         "activate", "deactivate"};
    const std::string type = kTypes[static_cast<int>(e.type)];
    if (on && !on->onStage())
      *why = "a handler for " + type + " bound on " + nameOf(on) +
             ", which is off the display list, ran";
    else if (owner && !owner->onStage())
      *why = "a handler for " + type + " of " + nameOf(owner) +
             ", which is off the display list, ran (bound on " + nameOf(on) + ")";
  };
}

std::string Invariants::check() {
  std::string why;
  // Taking the text also empties it, which lets the hook record the next fault.
  std::swap(why, *handlerFault_);
  // The first fault ends the round, so later tests neither run nor move their recorded values in
  // that call.
  for (auto step : {&Invariants::lives, &Invariants::timers, &Invariants::meter,
                    &Invariants::never_back, &Invariants::store, &Invariants::clips}) {
    if (!why.empty()) break;
    why = (this->*step)();
  }
  return why;
}

namespace {

// A number read by its console name; false when it means nothing now.
bool read(Session& s, const std::string& name, double& v) {
  // Booleans count as 1 and 0; a value whose JSON is not a number gives false as well, and callers
  // then skip their test.
  std::string json;
  if (!ConsoleNames(s).get(name, json)) return false;
  if (json == "true" || json == "false") {
    v = json == "true";
    return true;
  }
  return rt::parseNumber(json, v);
}

}  // namespace

std::string Invariants::lives() {
  double lost;
  if (!read(*session_, "level.lifeCnt", lost)) return {};
  // Written as what is allowed, so NaN fails the comparisons and is reported; the floor test
  // refuses 1.5.
  if (lost >= 0 && lost <= 3 && lost == std::floor(lost)) return {};
  return "lifeCnt is " + number(lost) + ", not a whole number from 0 to 3";
}

std::string Invariants::timers() {
  rt::DisplayObject* level = ConsoleNames(*session_).item("level");
  double slot;
  if (!level || !read(*session_, "level.slot", slot)) return {};
  // Only an address to compare with a timer's owner, never followed.
  const void* token = level->lifeToken().lock().get();
  std::vector<std::pair<std::string, double>> handles;
  for (std::string name : {std::string("level.timeId"), std::string("level.setId"),
                           "main." + slotName("tid", int(slot))}) {
    double id = 0;
    if (read(*session_, name, id)) handles.emplace_back(name, id);
  }
  std::string why;
  session_->runtime().clock().forEachTimer(
      [&](rt::TimerId id, rt::Time, rt::Time period, const rt::Guard& g) {
        // One-shot timers and those of other owners do not count, and after the first finding the
        // rest are passed over.
        if (!why.empty() || period == 0 || g.owner() != token) return;
        for (const auto& h : handles)
          if (h.second == double(id)) return;
        std::string named;
        for (const auto& h : handles)
          named += (named.empty() ? "" : ", ") + h.first + " " + number(h.second);
        why = "the level runs a repeating timer of " + number(rt::toMs(period)) +
              " ms that no handle names (" + named +
              "): a second countdown, play-time clock or peeker interval";
      });
  return why;
}

std::string Invariants::meter() {
  ConsoleNames names(*session_);
  auto* m = dynamic_cast<rt::Clip*>(names.item("level.Loader_Mc"));
  double level;
  if (!m || !read(*session_, "level.loaderFrame", level)) return {};
  // Rounds half up, then clamps to the clip's frames: 41.5 wants frame 42, and 0.3 wants 0, which
  // becomes 1. The negated comparison sends NaN to 1 too.
  double want = std::floor(level + 0.5);
  if (!(want >= 1)) want = 1;
  if (want > m->totalFrames()) want = m->totalFrames();
  const int shown = m->currentFrame();
  // At loaderFrame 0 any frame from 90 on is accepted besides frame 1.
  if (shown == want || (level == 0 && shown >= 90)) return {};
  return "the meter shows frame " + std::to_string(shown) + " for loaderFrame " + number(level) +
         " (frame " + number(want) + " expected)";
}

std::string Invariants::never_back() {
  std::vector<std::string> names = {"main.selectCnt", "main.selectCnt1"};
  for (int i = 0; i < 8; ++i) {
    names.push_back("main." + slotName("levelScore", i));
    names.push_back("main." + slotName("tcount", i));
  }
  for (const std::string& n : names) {
    double v;
    if (!read(*session_, n, v)) continue;
    // The first reading only sets the mark. A fall leaves the mark where it was, so it is reported
    // at every check that gets here until the value has climbed back.
    auto [it, fresh] = highest_.try_emplace(n, v);
    if (fresh) continue;
    if (v < it->second) return n + " went back from " + number(it->second) + " to " + number(v);
    it->second = v;
  }
  return {};
}

std::string Invariants::store() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  const std::string file = session_->store().file().string();
  struct stat st {};
  // A missing file is a fault only once it has been seen; before that there is nothing to lose.
  if (file.empty() || ::stat(file.c_str(), &st) != 0) {
    if (storeExisted_) return "the progress record " + file + " is gone";
    return {};
  }
  // Inode, size and change time in nanoseconds stand for the file's content, so an unchanged file
  // is not opened again. They are taken before the read: a write that lands during it differs at
  // the next check and is read then.
  const std::array<std::int64_t, 3> seen = {
      std::int64_t(st.st_ino), std::int64_t(st.st_size),
      std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  if (storeExisted_ && seen == storeSeen_) return {};
  storeExisted_ = true;
  storeSeen_ = seen;
  sqlite3* db = nullptr;
  std::string why;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    why =
        "the progress record does not open: " + std::string(db ? sqlite3_errmsg(db) : "no memory");
  } else {
    // Waits up to a second for a lock held by a writer before calling the record unreadable.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM record", -1, &q, nullptr) != SQLITE_OK) {
      why = "the progress record cannot be read: " + std::string(sqlite3_errmsg(db));
    } else {
      int rc;
      while (why.empty() && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        // The prefix keeps the record's keys apart from the "main." names in the same map;
        // `substr(6)` takes it off again for the message.
        const std::string key = "store." + std::string(k ? k : "");
        const double v = sqlite3_column_double(q, 1);
        auto [it, fresh] = highest_.try_emplace(key, v);
        if (!fresh && v < it->second)
          why = "the saved " + key.substr(6) + " went back from " + number(it->second) + " to " +
                number(v);
        else
          it->second = v;
      }
      // `rc` is looked at only when no fault ended the loop, and then anything but SQLITE_DONE is
      // a failed read.
      if (why.empty() && rc != SQLITE_DONE)
        why = "the progress record cannot be read: " + std::string(sqlite3_errmsg(db));
    }
    // The statement has to go before the connection, which will not close while one is open. Both
    // calls accept null, and a failed open can still leave a handle to close.
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return why;
#endif
}

std::string Invariants::clips() {
  rt::Runtime& rt = session_->runtime();
  std::string why;
  rt.tweens().forEachTween([&](const rt::Tweener::View& v) {
    if (why.empty() && v.target && !v.target->onStage())
      why = "a tween moves " + nameOf(v.target) + ", which is off the display list";
  });
  if (!why.empty()) return why;
  // Whose timers: every item on the display list by its life token and its
  // own address (a guard holds the one or the other).
  struct Owned {
    const void* owner;
    rt::Time due, period;
  };
  std::vector<Owned> owners;
  // (One-shot steps are never cancelled, by the game's rules: each is guarded
  // and runs at most once, doing nothing for a level that was left. A
  // repeating timer would run for good.)
  rt.clock().forEachTimer([&](rt::TimerId, rt::Time due, rt::Time period, const rt::Guard& g) {
    if (period == 0) return;
    if (const void* o = g.owner()) owners.push_back({o, due, period});
  });
  // Without repeating timers the walk over the whole display tree is spared.
  if (owners.empty()) return {};
  std::unordered_set<const void*> onStage;
  std::vector<const rt::DisplayObject*> todo{&rt.stage()};
  while (!todo.empty()) {
    const rt::DisplayObject* o = todo.back();
    todo.pop_back();
    onStage.insert(o);
    onStage.insert(o->lifeToken().lock().get());
    for (const auto& c : o->children()) todo.push_back(c.get());
  }
  for (const Owned& o : owners)
    if (!onStage.count(o.owner))
      return "a repeating timer of " + number(rt::toMs(o.period)) + " ms, due at " +
             number(rt::toMs(o.due)) + " ms, belongs to an item off the display list";
  return {};
}

}  // namespace game
