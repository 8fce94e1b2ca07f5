// The scripted console: runs the real game headless, driven line by line.
//
// One command a line; blank lines and lines starting with '#' are ignored.
// Queries (get, log) print exactly one line of JSON on standard output and
// nothing else goes there. A bad command, an unknown name or an item that
// cannot be pressed prints {"error":"..."}; the script goes on and the run
// ends with status 1. The clock moves only by `wait` and `ticks`.
//
// Commands: wait MS | ticks N | press PATH | release | click PATH | over PATH |
// out PATH | pressat X Y | releaseat X Y | get NAME... | set NAME VALUE |
// rand R... | activate | deactivate | resize W H | ad-ready | loading P | log |
// relaunch | screenshot FILE | quit.
// PATH: dotted instance names, looked up in the running level (while the game
// screen shows) and then in the shell; "main." / "level." / "ads." force a
// root; "main" / "level" alone are the shell / the running level.
// NAME: main.FIELD, level.FIELD, ROOT.PATH.FIELD (a field of a placed object),
// PATH:PROP (frame, label, x, y, scaleX, scaleY, visible, text, button, glow,
// alpha, class), sound:copies, clock:ms, clock:ticks.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "main/session.h"

namespace game {

class Screenshotter;

class Console {
 public:
  Console(SessionOptions options, std::ostream& out, std::ostream& diag);
  // A console over a session that runs elsewhere (the page's game, whose own
  // loop also moves the clock). `relaunch` closes it and returns the next one.
  Console(Session& live, std::function<Session&()> relaunch, std::ostream& out,
          std::ostream& diag);
  ~Console();
  // Runs a whole script; returns the exit status (0, or 1 after any error).
  int run(std::istream& in);
  // Runs one line; false once the script should end (quit).
  bool line(const std::string& text);
  bool failed() const { return failed_; }
  Session& session() { return *session_; }

 private:
  void error(const std::string& message);
  bool command(const std::vector<std::string>& words);

  rt::DisplayObject* resolvePath(const std::string& path);
  rt::Clip* runningLevel();
  bool pointAt(rt::DisplayObject& obj, rt::Point& out);
  bool value(const std::string& name, std::string& json);
  bool setValue(const std::string& name, const std::string& text);
  bool fieldOf(const std::string& name, const rt::FieldRef*& field);
  void screenshot(const std::string& file);
  double loadedShare_ = 1.0;

  SessionOptions options_;
  std::ostream& out_;
  std::ostream& diag_;
  std::unique_ptr<Session> owned_;         // the session the console built, if it did
  Session* session_ = nullptr;             // the session commands act on
  std::function<Session&()> relaunch_;     // set for a session that runs elsewhere
  std::unique_ptr<Screenshotter> shots_;
  bool failed_ = false;
};

}  // namespace game
