// The console's commands for records, replays and soaks: the pointer's moves,
// the session's settings a record carries (seed, the adverts' ready delay,
// the pixel ratio), saved progress to start from, the state digest and its
// checkpoints, the invariants and the monkey.
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>

#include "main/console.h"
#include "main/digest.h"
#include "main/invariants.h"
#include "main/monkey.h"
#include "main/recorder.h"
#include "runtime/fields.h"
#include "runtime/json.h"

namespace game {

namespace {

bool whole64(const std::string& s, std::uint64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool isDigest(const std::string& s) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The keys of the progress record.
bool progressKey(const std::string& key) {
  if (key == "selectCnt" || key == "selectCnt1") return true;
  for (const char* base : {"levelScore", "tcount"})
    for (int i = 0; i < 8; ++i)
      if (key == std::string(base) + (i ? std::to_string(i) : "")) return true;
  return false;
}

}  // namespace

void Console::told(const std::string& line) {
  if (recorder_) recorder_->event(line);
}

bool Console::moveAt(const Args& a) {
  double x, y;
  if (!number(a[0], x) || !number(a[1], y)) return true;
  rt::Point g = session_->shell().localToGlobal({x, y});
  session_->runtime().stage().pointerMove(g.x, g.y);
  return true;
}

bool Console::seed(const Args& a) {
  std::uint64_t n;
  if (!whole64(a[0], n)) return error("seed takes a whole number from 0 to 2^64 - 1");
  session_->runtime().random().seed(n);
  options_.seed = n;  // and so does every later relaunch
  told("seed " + a[0]);
  return true;
}

bool Console::adAutoReady(const Args& a) {
  const char* what = "ad-auto-ready takes -1 (only when told) or a time from 0 to a day, in ms";
  double ms;
  if (!number(a[0], ms)) return true;
  if (ms != -1 && !(ms >= 0 && ms <= kMaxWaitMs)) return error(what);
  session_->ads().setAutoReadyMs(ms);
  options_.adAutoReadyMs = ms;
  told("ad-auto-ready " + a[0]);
  return true;
}

bool Console::pixelRatio(const Args& a) {
  double r;
  if (!inRange(a[0], 0.25, 16, "pixel-ratio takes device pixels per point, from 0.25 to 16", r))
    return true;
  session_->ads().setPixelsPerPoint(r);
  told("pixel-ratio " + a[0]);
  return true;
}

bool Console::storeSet(const Args& a) {
  if (!progressKey(a[0])) return error("store-set takes a key of the progress record, not " + a[0]);
  double v;
  if (!inRange(a[1], -rt::kMaxFieldNumber, rt::kMaxFieldNumber,
               "store-set takes a value from -134217727 to 134217727", v))
    return true;
  session_->store().set(a[0], v);
  if (!session_->store().flush()) return error("store-set: the progress record cannot be written");
  told("store-set " + a[0] + " " + a[1]);
  return true;
}

bool Console::digest(const Args& a) {
  if (!a.empty() && a[0] != "text") return error("digest takes nothing, or text");
  out_ << "{\"digest\":\"" << digestHex(stateDigest(*session_)) << "\"";
  if (!a.empty()) out_ << ",\"state\":" << rt::jsonString(stateText(*session_));
  out_ << "}\n";
  return true;
}

bool Console::expectDigest(const Args& a) {
  std::uint64_t n;
  if (!whole64(a[0], n)) return error("expect-digest takes an event number and a digest");
  if (!isDigest(a[1])) return error("expect-digest: not a digest (16 hexadecimal digits): " + a[1]);
  const std::string now = digestHex(stateDigest(*session_));
  const std::string where = "event " + a[0] + " (line " + std::to_string(lineNumber_) + ")";
  if (now == a[1]) {
    if (!diverged_) agreed_ = where;
    return true;
  }
  if (diverged_) return true;  // the first difference is the one that tells
  diverged_ = true;
  return error("the replay differs from the record first at " + where + ": digest " + now +
               ", recorded " + a[1] + "; it last agreed at " + agreed_);
}

bool Console::invariants(const Args& a) {
  if (a[0] == "off") {
    invariants_.reset();
    return true;
  }
  if (a[0] != "on") return error("invariants takes on or off");
  invariants_ = std::make_unique<Invariants>(*session_);
  checkedLines_ = 0;
  checkFrom_ = lineNumber_ + 1;  // from the next line on
  return true;
}

bool Console::checkInvariants() {
  if (lineNumber_ < checkFrom_) return true;
  ++checkedLines_;
  const std::string why = invariants_->check();
  if (why.empty()) return true;
  invariants_.reset();
  const std::string event = "event " + std::to_string(checkedLines_);
  if (!monkeyScript_) {
    error("invariant broken at " + event + " (line " + std::to_string(lineNumber_) + "): " + why);
    return false;
  }
  std::ofstream f(monkeyFile_, std::ios::binary | std::ios::trunc);
  f << "# monkey " << monkeySeed_ << ": invariant broken at " << event << ": " << why << "\n"
    << "# run: stolen-kisses --script FILE --data-dir DIR, DIR holding the progress the run\n"
    << "# started from (an empty one, as for the monkey's own runs)\n"
    << "invariants on\n"
    << *monkeyScript_;
  f.close();
  error("invariant broken at " + event + " (seed " + monkeySeed_ + "): " + why +
        (f ? "; the script that reproduces it: " + monkeyFile_
           : "; the script that reproduces it could not be written to " + monkeyFile_));
  return false;
}

bool Console::monkey(const Args& a) {
  std::uint64_t seedValue;
  if (!whole64(a[0], seedValue))
    return error("monkey takes a seed (a whole number), a number of events and perhaps a file");
  double events;
  if (!inRange(a[1], 1, 1e12, "monkey takes from 1 to 10^12 events", events)) return true;
  if (events != std::floor(events)) return error("monkey takes a whole number of events");
  namespace fs = std::filesystem;
  const fs::path record = session_->store().file();
  const std::string name = "monkey-" + a[0] + ".script";
  fs::path file = a.size() > 2     ? fs::path(a[2])
                  : record.empty() ? fs::temp_directory_path() / name
                                   : record.parent_path() / name;
  if (writesOverProgress(record, file))
    return error("monkey: the script would overwrite the progress file: " + file.string());

  std::string script;
  invariants_ = std::make_unique<Invariants>(*session_);
  checkedLines_ = 0;
  checkFrom_ = 0;
  monkeyScript_ = &script;
  monkeySeed_ = a[0];
  monkeyFile_ = file.string();
  const bool failedBefore = failed_;
  failed_ = false;
  // A line refused is a fault of the monkey's own: said, and the run stops.
  auto run = [&](const std::string& text) {
    script += text;
    script += '\n';
    if (!line(text)) return false;
    if (!failed_) return true;
    error("monkey: the console refused its line " + std::to_string(checkedLines_) + ": " + text);
    return false;
  };

  MonkeyTally tally;
  bool ok = true;
  for (const std::string& text : Monkey::setUp(seedValue, *session_))
    if (!(ok = run(text))) break;
  Monkey monkey(seedValue);
  std::uint64_t done = 0;
  rt::Time played = 0;  // game time over every session of the run
  const auto total = static_cast<std::uint64_t>(events);
  for (; ok && done < total; ++done) {
    const std::string text = monkey.next(*session_);
    const rt::Time before = session_->runtime().clock().now();
    ok = run(text);
    if (text == "relaunch") played += before;
    tally.after(*session_, text);
    if (done % 256 == 0) session_->log().take();  // the requests are not kept
  }
  played += session_->runtime().clock().now();
  monkeyScript_ = nullptr;
  invariants_.reset();
  if (!ok) return false;
  failed_ = failedBefore;

  out_ << "{\"monkey\":{\"seed\":" << a[0] << ",\"events\":" << done
       << ",\"gameMs\":" << rt::jsonNumber(rt::toMs(played)) << "," << tally.json()
       << ",\"digest\":\"" << digestHex(stateDigest(*session_)) << "\"}}\n";
  return true;
}

}  // namespace game
