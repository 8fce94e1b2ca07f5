// The console's names for the game: PATH for an item on the display list and
// NAME for a value, read with `get` and written with `set`.
//
// PATH: dotted instance names, looked up in the running level (while the game
// screen shows) and then in the shell; "main." / "level." / "ads." force a
// root; "main" / "level" / "ads" alone are the shell / the running level / the
// advert layer.
// NAME: ROOT.FIELD or ROOT.PATH.FIELD (a field of the shell, the level or a
// placed object, from its rt::FieldTable), PATH.FIELD (the path looked up as
// for presses), PATH:PROP (frame, label, x, y, scaleX, scaleY, alpha, visible,
// button, glow, class, text; bounds, the item's drawn box on the screen, and
// touchBounds, the box a finger's press can reach it over, both
// {"x","y","w","h"} in screen pixels), sound:copies, clock:ms, clock:ticks.
//
// items(): what a script can name on the current screen, for people who write
// scripts. Every shown item whose instance names lead to it from a root (the
// shell, the running level while the game screen shows it, the advert layer),
// in drawing order, as the PATH that names it from its root ("main.play_btn",
// "level.man1.hit", "ads.close_btn"), its class, its frame, its x and y (in
// its parent, as PATH:x and PATH:y read them) and whether it takes presses
// (it has a handler of its own for a press or a click). An item whose name a
// sibling shares further up is left out: the path names only the last.
//
// texts(): every text the screen shows, for measuring what a player reads:
// each shown text field with words whose box meets the screen, in drawing
// order, as its words (those for the pointer in use), its box on the screen
// and the size its letters are drawn at (their em height), in screen pixels.
//
// Fields are read and written through rt::fieldJson / rt::setField, so every
// field a class lists in its table is reachable with no code here.
#pragma once

#include <string>

#include "main/session.h"

namespace game {

class ConsoleNames {
 public:
  explicit ConsoleNames(Session& session) : session_(session) {}

  // The item a PATH names, or null.
  rt::DisplayObject* item(const std::string& path);
  // The JSON text of NAME; false for a name that means nothing now.
  bool get(const std::string& name, std::string& json);
  // Sets NAME from `text` as code would (no scripts run, no events are sent):
  // a field, or one of the display properties x, y, scaleX, scaleY, alpha,
  // visible. False, changing nothing, when the name or the text does not fit.
  bool set(const std::string& name, const std::string& text);
  // The items of the current screen as one JSON array (see above).
  std::string items();
  // The texts of the current screen as one JSON array (see above).
  std::string texts();

 private:
  rt::Clip* runningLevel();
  const rt::FieldRef* field(const std::string& name);

  Session& session_;
};

}  // namespace game
