// The console's commands: one row of the table and one small function each.
// A function checks the values of its words first and acts only when all fit,
// so a refused line changes nothing.
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include "main/bot.h"
#include "main/console.h"
#include "main/invariants.h"
#include "main/reach.h"
#include "main/recorder.h"
#include "main/screenshot.h"
#include "platform/services/request_log.h"
#include "runtime/json.h"

namespace game {

namespace {

// As a maxArgs this switches the upper limit off: no word count can exceed it in the check that
// line() makes.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// A point of the item's own area that reaches it (or a child of it) when
// pressed; if every point is covered, its centre, so that whatever is in front
// receives the press, as a finger would.
bool pointAt(rt::Stage& st, rt::DisplayObject& obj, rt::Point& out) {
  // A hidden item or one with an empty area returns false and leaves `out` alone; pointer() turns
  // that into an error before it touches the stage.
  if (!obj.shown()) return false;
  const rt::Rect b = obj.boundsIn(nullptr);
  if (b.empty()) return false;
  // The fallback centre of an area at (100, 50) sized 40 by 20 is (120, 60).
  out = reachablePoint(st, obj, b).value_or(rt::Point{b.x + b.w / 2, b.y + b.h / 2});
  return true;
}

}  // namespace

// Whether writing `target` would write over the progress record `record` or
// one of the files the store keeps beside it (its journal, the copy a new
// record is made in, damaged records set aside: every "<record>..." in its
// directory), however the path is written: through "..", a symbolic link, or
// a hard link to the record or its journal from anywhere.
bool writesOverProgress(const std::filesystem::path& record, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  // With an error code passed in, the filesystem calls below report a failure there instead of
  // throwing out of the console.
  std::error_code ec;
  // weakly_canonical resolves links in the part of the path that exists and tidies the rest, so a
  // target that is yet to be created can be compared too.
  const fs::path to = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec) return false;  // a path that cannot even be resolved cannot be written either
  const fs::path dir = fs::weakly_canonical(fs::absolute(record.parent_path(), ec), ec);
  const std::string name = record.filename().string();
  // rfind from position 0 is a prefix test: for a record named save.db it also catches
  // save.db-journal and save.db.old. If the record's directory could not be resolved, only the
  // identity check below decides.
  if (!ec && to.parent_path() == dir && to.filename().string().rfind(name, 0) == 0) return true;
  fs::path journal = record;
  journal += "-journal";
  // equivalent compares the files themselves, not their names, which is how a hard link in another
  // directory is found. It returns false when a file is missing, so a journal that does not exist
  // blocks nothing.
  for (const fs::path& own : {record, journal})
    if (fs::equivalent(to, own, ec)) return true;
  return false;
}

// line() checks the word count against the row before it calls `run`, so the functions index their
// required words without testing the size. A row whose minArgs is too low would let them read past
// the end. The table is static, so the returned pointer stays valid.
const Console::Command* Console::command(std::string_view verb) {
  static const Command kCommands[] = {
      {"wait", 1, 1, "1 argument", &Console::wait},
      {"ticks", 1, 1, "1 argument", &Console::ticks},
      {"press", 1, 1, "1 argument", &Console::press},
      {"release", 0, 0, "0 arguments", &Console::release},
      {"click", 1, 1, "1 argument", &Console::click},
      {"over", 1, 1, "1 argument", &Console::over},
      {"out", 1, 1, "1 argument", &Console::out},
      {"pressat", 2, 2, "2 arguments", &Console::pressAt},
      {"releaseat", 2, 2, "2 arguments", &Console::releaseAt},
      {"get", 1, kAny, "at least one name", &Console::get},
      {"items", 0, 0, "0 arguments", &Console::items},
      {"texts", 0, 0, "0 arguments", &Console::texts},
      {"set", 2, kAny, "a name and a value", &Console::set},
      {"rand", 1, kAny, "at least one value", &Console::rand},
      {"activate", 0, 0, "0 arguments", &Console::activate},
      {"deactivate", 0, 0, "0 arguments", &Console::deactivate},
      {"resize", 2, 2, "2 arguments", &Console::resize},
      {"ad-ready", 0, 0, "0 arguments", &Console::adReady},
      {"loading", 1, 1, "1 argument", &Console::loading},
      {"log", 0, 0, "0 arguments", &Console::log},
      {"relaunch", 0, 0, "0 arguments", &Console::relaunch},
      {"screenshot", 1, 1, "1 argument", &Console::screenshot},
      {"autoplay", 1, 3, "levels, then a skill and a seed if wanted", &Console::autoplay},
      {"quit", 0, kAny, "any words", &Console::quit},
      // Records and soaks (console_replay.cpp).
      {"moveat", 2, 2, "2 arguments", &Console::moveAt},
      {"seed", 1, 1, "1 argument", &Console::seed},
      {"ad-auto-ready", 1, 1, "1 argument", &Console::adAutoReady},
      {"pixel-ratio", 1, 1, "1 argument", &Console::pixelRatio},
      {"store-set", 2, 2, "2 arguments", &Console::storeSet},
      {"digest", 0, 1, "nothing, or text", &Console::digest},
      {"expect-digest", 2, 2, "2 arguments", &Console::expectDigest},
      {"invariants", 1, 1, "1 argument", &Console::invariants},
      {"monkey", 2, 3, "a seed, a number of events and perhaps a file", &Console::monkey},
  };
  for (const Command& c : kCommands)
    if (c.verb == verb) return &c;
  return nullptr;
}

bool Console::wait(const Args& a) {
  static const std::string what =
      "wait takes a time from 0 to " + rt::jsonNumber(kMaxWaitMs) + " ms (a day of game time)";
  double ms;
  // inRange prints its own error, so a refused time needs nothing more here; true only means that
  // the script goes on.
  if (inRange(a[0], 0, kMaxWaitMs, what, ms)) session_->runtime().advanceMs(ms);
  return true;
}

bool Console::ticks(const Args& a) {
  static const std::string what = "ticks takes a whole number from 0 to " +
                                  std::to_string(kMaxTicks) + " (a day of game time)";
  double n;
  if (!inRange(a[0], 0, double(kMaxTicks), what, n)) return true;
  // The range was checked first, so the cast below cannot overflow; this refuses a fraction such
  // as 2.5, which the cast would cut to 2.
  if (n != std::floor(n)) return error(what);
  session_->runtime().advanceTicks(static_cast<std::int64_t>(n));
  return true;
}

bool Console::pointer(const Args& a, std::string_view verb) {
  rt::Stage& st = session_->runtime().stage();
  rt::DisplayObject* o = names().item(a[0]);
  if (!o) return error("no such item: " + a[0]);
  // `out` needs the name to exist but not the item to be visible: it moves the pointer far off the
  // stage without looking for a point on the item.
  if (verb == "out") {
    st.pointerMove(-100000, -100000);
    return true;
  }
  rt::Point p;
  if (!pointAt(st, *o, p)) return error("item cannot be pressed: " + a[0]);
  if (verb == "over") st.pointerMove(p.x, p.y);
  else st.pointerDown(p.x, p.y);
  // A click lifts at the point worked out before the press, even if the press moved or removed the
  // item. A plain press leaves the pointer down until a later release.
  if (verb == "click") st.pointerUp(p.x, p.y);
  return true;
}

bool Console::release(const Args&) {
  rt::Stage& st = session_->runtime().stage();
  // Lifts wherever the stage last had the pointer, so an `over` between press and release decides
  // where the release lands.
  st.pointerUp(st.pointer().x, st.pointer().y);
  return true;
}

bool Console::pointerAt(const Args& a, bool down) {
  double x, y;
  if (!number(a[0], x) || !number(a[1], y)) return true;
  // Scripts give design units; going through the shell's transform keeps the same numbers on the
  // same spot of the game after a resize. The values have no range check, so points beside the
  // canvas are allowed.
  rt::Point g = session_->shell().localToGlobal({x, y});
  if (down) session_->runtime().stage().pointerDown(g.x, g.y);
  else session_->runtime().stage().pointerUp(g.x, g.y);
  return true;
}

bool Console::get(const Args& a) {
  ConsoleNames n = names();
  std::string line = "{";
  // Unknown names are collected so that the answer stays one whole line of JSON, with null in
  // their place; their error lines follow it, one for each.
  std::vector<std::string> unknown;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::string v;
    if (!n.get(a[i], v)) {
      v = "null";
      unknown.push_back(a[i]);
    }
    line += (i ? "," : "") + rt::jsonString(a[i]) + ":" + v;
  }
  out_ << line << "}\n";
  for (const auto& u : unknown) error("unknown name: " + u);
  return true;
}

bool Console::items(const Args&) {
  out_ << names().items() << "\n";
  return true;
}

bool Console::texts(const Args&) {
  out_ << names().texts() << "\n";
  return true;
}

bool Console::set(const Args& a) {
  // The value is the rest of the line, so that a list may be written [1, 2, 3].
  std::string value = a[1];
  // The words were split at white space, so a run of spaces inside the value comes back as one.
  for (std::size_t i = 2; i < a.size(); ++i) value += " " + a[i];
  if (!names().set(a[0], value)) return error("cannot set " + a[0] + " to " + value);
  // Told only after the set succeeded, so a refused line never reaches the recorder.
  told("set " + a[0] + " " + value);
  return true;
}

bool Console::rand(const Args& a) {
  std::vector<double> values(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!number(a[i], values[i])) return true;
    if (values[i] < 0 || values[i] >= 1) return error("random values lie in [0, 1): " + a[i]);
  }
  // Queued in a second pass: in "rand 0.5 1" the 1 is refused, and the 0.5 must not have been
  // queued by then.
  for (double r : values) session_->runtime().random().queue(r);
  std::string line = "rand";
  for (const std::string& w : a) line += " " + w;
  told(line);
  return true;
}

bool Console::activate(const Args&) {
  // This and the other stage events are not passed to told(), because the recorder takes those
  // from the stage itself.
  session_->runtime().stage().activate();
  return true;
}

bool Console::deactivate(const Args&) {
  session_->runtime().stage().deactivate();
  return true;
}

bool Console::resize(const Args& a) {
  const char* what = "resize takes a size in whole pixels";
  double w, h;
  if (!inRange(a[0], 1, 16384, what, w) || !inRange(a[1], 1, 16384, what, h)) return true;
  // Both sizes are in range by now, so once they are known to be whole the casts to int are exact.
  if (w != std::floor(w) || h != std::floor(h)) return error(what);
  session_->runtime().stage().resize(static_cast<int>(w), static_cast<int>(h));
  return true;
}

bool Console::adReady(const Args&) {
  session_->ads().makeReady();
  told("ad-ready");
  return true;
}

bool Console::loading(const Args& a) {
  double p;
  if (!inRange(a[0], 0, 100, "loading takes a percentage from 0 to 100", p)) return true;
  // Only a session built by startSession() reads loadedShare_, through its loadedShare callback;
  // on a session that runs elsewhere the value would have no effect.
  if (relaunch_) return error("loading: this game measures its own loading");
  // A share, so 45 becomes 0.45. It belongs to the console, not the session, and so carries over a
  // relaunch.
  loadedShare_ = p / 100.0;
  told("loading " + a[0]);
  return true;
}

bool Console::log(const Args&) {
  std::string line = "[";
  auto entries = session_->log().take();
  for (std::size_t i = 0; i < entries.size(); ++i)
    line += (i ? "," : "") + platform::toJson(entries[i]);
  out_ << line << "]\n";
  return true;
}

bool Console::relaunch(const Args&) {
  // Let go before the session is replaced, the same order as in the destructor; the next
  // screenshot makes a new one.
  shots_.reset();
  // (A session that runs elsewhere tells its own recorder.)
  if (recorder_ && !relaunch_) recorder_->relaunching();
  // Destroys a session the console owns before building the next, so references into the old one
  // end here. The recorder and the invariants are handed the new session below for that reason.
  startSession();
  if (recorder_ && !relaunch_) recorder_->relaunched(*session_);
  if (invariants_) invariants_->relaunched(*session_);
  return true;
}

bool Console::screenshot(const Args& a) {
  // The picture must never land on the saved progress (the next start would
  // take the file for damage and set it aside).
  if (writesOverProgress(session_->store().file(), a[0]))
    return error("screenshot would overwrite the progress file: " + a[0]);
  // Made at the first screenshot and kept for later ones until a relaunch.
  if (!shots_) shots_ = std::make_unique<Screenshotter>();
  std::string why;
  if (!shots_->save(session_->runtime().stage(), a[0], why)) error("screenshot failed: " + why);
  return true;
}

bool Console::autoplay(const Args& a) {
  BotPlan plan;
  BotSkill skill = BotSkill::good();
  std::string why;
  // All words are parsed before the Bot exists, so a bad skill or seed stops the command before
  // the clock has moved.
  if (!parsePlan(a[0], plan, why)) return error(why);
  if (a.size() > 1 && !parseSkill(a[1], skill, why)) return error(why);
  double seed = 1;
  const char* seedWhat = "autoplay's seed is a whole number from 0 to 2^53";
  if (a.size() > 2 && !inRange(a[2], 0, 9007199254740992.0, seedWhat, seed)) return true;
  // Up to 2^53 a double holds every whole number exactly, so the cast below gives the seed as
  // typed.
  if (seed != std::floor(seed)) return error(seedWhat);

  Bot bot(*session_, skill, plan, static_cast<std::uint64_t>(seed));
  rt::Runtime& runtime = session_->runtime();
  const rt::Time start = runtime.clock().now();
  // "1-4,8" lists 5 levels and gets 18000 s. A climb has an empty list and needs its own 1, or the
  // budget would be 0 and the loop would never run.
  const rt::Time budget = rt::fromSeconds(3600.0 * double(plan.climb ? 1 : plan.levels.size()));
  while (!bot.done() && runtime.clock().now() - start < budget) {
    // One tick, then one look: the bot expects step() after every tick, and larger strides would
    // hide changes from it.
    runtime.advanceTicks(1);
    bot.step();
  }
  const double ms = rt::toMs(runtime.clock().now() - start);
  std::string line = "{\"autoplay\":{\"completed\":[";
  for (std::size_t i = 0; i < bot.completed().size(); ++i)
    line += (i ? "," : "") + std::to_string(bot.completed()[i]);
  // If the bot is not done, the loop can only have ended on the budget.
  line += "],\"stopped\":" + rt::jsonString(bot.done() ? bot.stopped() : "out of game time") +
          ",\"ms\":" + rt::jsonNumber(ms) + ",\"attempts\":[";
  for (std::size_t i = 0; i < bot.attempts().size(); ++i) {
    const Attempt& t = bot.attempts()[i];
    // The std::string is needed because the next operand is a plain literal, and two character
    // pointers cannot be added.
    line += std::string(i ? "," : "") + "{\"level\":" + std::to_string(t.level) +
            ",\"stage\":" + std::to_string(t.stage) + ",\"end\":\"" + endName(t.end) +
            "\",\"ms\":" + rt::jsonNumber(t.ms) + ",\"limitMs\":" + rt::jsonNumber(t.limitMs) +
            ",\"livesLost\":" + std::to_string(t.livesLost) +
            ",\"taps\":" + std::to_string(t.taps) + "}";
  }
  out_ << line << "]}}\n";
  return true;
}

// False ends the script, and line() then also skips the invariants check for this line.
bool Console::quit(const Args&) { return false; }

}  // namespace game
