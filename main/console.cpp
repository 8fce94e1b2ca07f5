#include "main/console.h"

#include <istream>
#include <limits>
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

bool Console::lineTooLong() {
  static const std::string what =
      "line too long: a script line has at most " + std::to_string(kMaxLineBytes) + " bytes";
  return error(what);
}

int Console::run(std::istream& in) {
  lines(in);
  if (in.bad()) error("cannot read the rest of the script");
  return failed_ ? 1 : 0;
}

bool Console::lines(std::istream& in) {
  // One line at a time into a buffer of the longest line and its terminator:
  // getline stops there (failbit, no end of input) on a longer line, whose
  // rest is then skipped unread into memory.
  std::string buffer(kMaxLineBytes + 1, '\0');
  for (;;) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) return true;
    if (in.fail() && !in.eof()) {  // the buffer is full: a line longer than the limit
      lineTooLong();
      out_.flush();
      in.clear();
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      if (in.bad() || in.eof()) return true;
      continue;
    }
    if (got == 0 && in.eof()) return true;  // the end of the input
    // The count includes the newline when there was one (no end of input).
    const std::size_t length = in.eof() ? got : got - 1;
    if (!line(buffer.substr(0, length))) return false;
    if (in.eof()) return true;
  }
}

bool Console::line(const std::string& text) {
  ++lineNumber_;
  if (text.size() > kMaxLineBytes) {
    lineTooLong();
    out_.flush();
    return true;
  }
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
