/*
 * Turns a running session into a console script by listening to its stage and writing a line for
 * each input. Each event first brings the written time up to the clock, then adds its line and,
 * where due, a digest checkpoint. Settings precede the first checkpoint of a session, and a
 * relaunch repeats them for the new one. Once the record has ended, or while no session is
 * attached, events are dropped.
 */
#include "main/recorder.h"

#include <algorithm>

#include "main/console.h"
#include "main/digest.h"
#include "runtime/json.h"
#include "settings.h"

namespace game {

namespace {

// A pointer move gets a checkpoint only this long after the last one.
constexpr rt::Time kMoveCheckpointUnits = rt::kUnitsPerSecond;
// The longest `wait` line the console takes: a day.
constexpr rt::Time kMaxWaitUnits = rt::Time{24} * 60 * 60 * rt::kUnitsPerSecond;

}  // namespace

Recorder::Recorder(std::ostream& out) : out_(out) {}

// The stage's callback holds this object's address, so it must not outlive the recorder.
Recorder::~Recorder() {
  if (session_ && !ended_) session_->runtime().stage().onInput = nullptr;
}

void Recorder::begin(Session& session, const std::string& what) {
  out_ << "# stolen-kisses record 1 (" << settings::kVersion << "): " << what << "\n"
       << "# replay: stolen-kisses --script FILE --data-dir DIR, DIR holding the progress\n"
       << "# the recording started from (an empty one for a first start)\n";
  attach(session);
  settings();
  checkpoint();
}

// The remaining wait has to be written while the old session's clock can still be read.
void Recorder::relaunching() {
  if (ended_ || !session_) return;
  waitUntilNow();
  session_->runtime().stage().onInput = nullptr;
  session_ = nullptr;
}

// The relaunch line bypasses event(), which would write a checkpoint before the new session's
// settings.
void Recorder::relaunched(Session& session) {
  if (ended_) return;
  attach(session);
  written_ = lastCheckpoint_ = 0;  // the new session's clock starts again
  line("relaunch");
  ++events_;
  settings();
  if (latched_) {
    realShare_ = session.services().loadedShare;
    session.services().loadedShare = [this] { return share_; };
    sample();
  }
  checkpoint();
}

void Recorder::attach(Session& session) {
  if (session_ && session_ != &session) session_->runtime().stage().onInput = nullptr;
  session_ = &session;
  session.runtime().stage().onInput = [this](rt::Stage::Input what, double a, double b) {
    input(what, a, b);
  };
}

void Recorder::settings() {
  line("seed " + std::to_string(session_->runtime().random().seedValue()));
  line("ad-auto-ready " + rt::jsonNumber(session_->ads().autoReadyMs()));
  if (session_->ads().pixelsPerPoint() != 1)
    line("pixel-ratio " + rt::jsonNumber(session_->ads().pixelsPerPoint()));
}

void Recorder::latchLoading() {
  // A second latch would save our own lambda as the real share, and sample() would then only read
  // back its own value.
  if (latched_ || !session_) return;
  latched_ = true;
  realShare_ = session_->services().loadedShare;
  session_->services().loadedShare = [this] { return share_; };
  share_ = -1;  // the first sample is always written
  sample();
}

void Recorder::sample() {
  if (!latched_ || ended_) return;
  // The share as the console's `loading P` gives it back: P / 100 of the
  // percentage written, so the replay reads exactly the same value.
  const std::string percent = rt::jsonNumber(std::clamp(realShare_() * 100.0, 0.0, 100.0));
  // A share of 0.5 is written as 50 percent and read back as 0.5; 1.2 is clamped to 100 percent
  // first. Comparing the parsed value means an unchanged share adds no line.
  double p = 0;
  rt::parseNumber(percent, p);
  if (p / 100.0 == share_) return;
  share_ = p / 100.0;
  event("loading " + percent);
}

void Recorder::input(rt::Stage::Input what, double a, double b) {
  using In = rt::Stage::Input;
  auto at = [&](const char* verb) {
    // The stage reports root coordinates; the script wants them in the shell's own space, whatever
    // the screen size.
    const rt::Point d = session_->shell().globalToLocal({a, b});
    return std::string(verb) + ' ' + rt::jsonNumber(d.x) + ' ' + rt::jsonNumber(d.y);
  };
  switch (what) {
    case In::Down:
      event(at("pressat"));
      break;
    case In::Up:
      event(at("releaseat"));
      break;
    case In::Move:
      event(at("moveat"));
      break;
    case In::Resize:
      event("resize " + std::to_string(int(a)) + ' ' + std::to_string(int(b)));
      break;
    case In::Activate:
      event("activate");
      break;
    case In::Deactivate:
      event("deactivate");
      break;
  }
}

void Recorder::follow(Session& session, const std::string& what) {
  if (began_) {
    relaunched(session);
    return;
  }
  began_ = true;
  begin(session, what);
  latchLoading();
}

void Recorder::event(const std::string& text) {
  if (ended_ || !session_) return;
  waitUntilNow();
  line(text);
  ++events_;
  // A move 0.4 s after the last checkpoint gets none, one a full second after it does. Any event's
  // checkpoint restarts that second.
  const bool move = text.rfind("moveat ", 0) == 0;
  if (!move || session_->runtime().clock().now() - lastCheckpoint_ >= kMoveCheckpointUnits)
    checkpoint();
}

std::string Recorder::waitsUntilNow() const {
  std::string out;
  const rt::Time now = session_->runtime().clock().now();
  // A gap of 25 hours becomes two lines, 86400000 ms and then 3600000 ms. No time passed means no
  // line.
  for (rt::Time at = written_; now > at;) {
    const rt::Time step = std::min(now - at, kMaxWaitUnits);
    out += "wait " + rt::jsonNumber(double(step) / double(rt::kUnitsPerMs)) + "\n";
    at += step;
  }
  return out;
}

void Recorder::waitUntilNow() {
  out_ << waitsUntilNow();
  written_ = session_->runtime().clock().now();
}

void Recorder::line(const std::string& text) { out_ << text << '\n'; }

void Recorder::checkpoint() {
  lastCheckpoint_ = session_->runtime().clock().now();
  out_ << "expect-digest " << events_ << ' ' << digestHex(stateDigest(*session_)) << '\n';
  // Flushing here leaves the stream complete up to this checkpoint if the program stops abruptly.
  out_.flush();
}

// Leaves the written time and the event count alone, so later events continue the record as if
// this had not been called.
std::string Recorder::tail() {
  if (ended_ || !session_) return {};
  return waitsUntilNow() + "expect-digest " + std::to_string(events_) + ' ' +
         digestHex(stateDigest(*session_)) + "\ndigest\n";
}

std::string Recorder::end() {
  if (ended_ || !session_) return {};
  // tail() returns nothing once ended_ is set, so the flag changes only after the last lines are
  // out. A second call returns an empty string.
  const std::string hex = digestHex(stateDigest(*session_));
  out_ << tail();
  out_.flush();
  ended_ = true;
  session_->runtime().stage().onInput = nullptr;
  return hex;
}

bool RecordFile::open(const std::filesystem::path& path, Session& session, const std::string& what,
                      std::string& why) {
  // This check must come before the open, which truncates whatever file is at the path.
  if (writesOverProgress(session.store().file(), path)) {
    why = "--record would overwrite the progress file: " + path.string();
    return false;
  }
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    why = "cannot write the record " + path.string();
    return false;
  }
  recorder_ = std::make_unique<Recorder>(file_);
  recorder_->begin(session, what);
  return true;
}

void RecordFile::finish(std::ostream& out) {
  if (!recorder_) return;
  out << "{\"digest\":\"" << recorder_->end() << "\"}\n";
  // The recorder holds a reference to the file stream, so it goes before the file is closed. With
  // no recorder left, another finish() prints nothing.
  recorder_.reset();
  file_.close();
}

}  // namespace game
