#include "main/console.h"

#include <istream>
#include <ostream>
#include <sstream>

#include "main/invariants.h"
#include "main/screenshot.h"
#include "runtime/fields.h"
#include "runtime/json.h"

namespace game {

Console::Console(SessionOptions options, std::ostream& out, std::ostream& diag)
    : options_(std::move(options)), out_(out), diag_(diag) {
  options_.headless = true;
  startSession();
}

Console::Console(Session& live, std::function<Session&()> relaunch, std::ostream& out,
                 std::ostream& diag)
    : out_(out), diag_(diag), session_(&live), relaunch_(std::move(relaunch)) {}

Console::~Console() {
  invariants_.reset();
  shots_.reset();
  owned_.reset();
}

void Console::startSession() {
  if (relaunch_) {
    session_ = &relaunch_();
    return;
  }
  owned_.reset();
  owned_ = std::make_unique<Session>(options_, diag_);
  session_ = owned_.get();
  session_->services().loadedShare = [this] { return loadedShare_; };
}

bool Console::error(const std::string& message) {
  failed_ = true;
  out_ << "{\"error\":" << rt::jsonString(message) << "}\n";
  return true;
}

int Console::run(std::istream& in) {
  for (std::string text; std::getline(in, text);)
    if (!line(text)) break;
  if (in.bad()) error("cannot read the rest of the script");
  return failed_ ? 1 : 0;
}

bool Console::line(const std::string& text) {
  ++lineNumber_;
  std::istringstream in(text);
  std::string verb;
  if (!(in >> verb) || verb[0] == '#') return true;
  Args args;
  for (std::string w; in >> w;) args.push_back(w);
  const Command* c = command(verb);
  bool goOn = true;
  if (!c)
    error("unknown command: " + verb);
  else if (args.size() < c->minArgs || args.size() > c->maxArgs)
    error("'" + verb + "' takes " + std::string(c->takes));
  else
    goOn = (this->*(c->run))(args);
  if (invariants_ && goOn) goOn = checkInvariants();
  out_.flush();
  return goOn;
}

bool Console::number(const std::string& word, double& v) {
  if (rt::parseNumber(word, v)) return true;
  error("not a number: " + word);
  return false;
}

bool Console::inRange(const std::string& word, double lo, double hi, std::string_view what,
                      double& v) {
  if (!number(word, v)) return false;
  if (v >= lo && v <= hi) return true;
  error(std::string(what));
  return false;
}

}  // namespace game
