// The game's own invariants, checked after every console line while they are
// on (`invariants on`; the monkey turns them on for its run):
//   lives     the running level's lives lost (`lifeCnt`) are a whole number
//             from 0 to 3
//   timers    every repeating timer that belongs to the running level is the
//             one a handle names: its countdown (`timeId`), its play-time
//             clock (its slot's `tid`) or its peeker interval (`setId`), so
//             there is at most one of each
//   meter     the meter `Loader_Mc` shows frame round(`loaderFrame`) (half
//             up, at least 1, at most its last), or, once a full meter has
//             set `loaderFrame` to 0, a full frame until the stage is set up again
//   scores    no score (`levelScore`...) or play time (`tcount`...) of the
//             shell goes down, nor an unlock count (`selectCnt`,
//             `selectCnt1`), across relaunches too (the game never resets them)
//   store     once the progress record `levels.db` exists it always opens
//             (read by a connection of its own) and none of its unlock
//             counts, scores or play times goes back
//   handlers  no event handler runs whose item, or whose owner when that is a
//             display object, is off the display list (a removed clip)
//   clips     no tween moves an item off the display list, and no repeating
//             timer belongs to a display object off it (one-shot steps are
//             never cancelled, by the game's rules: they run once, guarded)
// The checks read the game by the console's names and the display tree
// (main/console_names.h), and the clock's timers and tweens through the
// runtime's read-only views, never a class's members.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "main/session.h"

namespace game {

class Invariants {
 public:
  explicit Invariants(Session& session);
  ~Invariants();
  Invariants(const Invariants&) = delete;
  Invariants& operator=(const Invariants&) = delete;

  // The session was closed and `session` started in its place; what must
  // never go back is still compared with the values before.
  void relaunched(Session& session);
  // The first invariant broken since the last call (empty: none), as a
  // sentence that names the values.
  std::string check();

 private:
  void watchHandlers();
  std::string lives();
  std::string timers();
  std::string meter();
  std::string never_back();
  std::string store();
  std::string clips();

  Session* session_;
  // The first handler of a removed item seen running ("": none). The hook on
  // the runtime holds it weakly, so either may go first.
  std::shared_ptr<std::string> handlerFault_ = std::make_shared<std::string>();
  std::map<std::string, double> highest_;  // what must never go back: the highest seen, by name
#ifndef __EMSCRIPTEN__  // (a page's record is its local storage, which store() does not read)
  // The record's file as last read: inode, size and change time (ns), so it
  // is read again only when it was written.
  std::array<std::int64_t, 3> storeSeen_{};
  bool storeExisted_ = false;
#endif
};

}  // namespace game
