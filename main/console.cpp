#include "main/console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "main/screenshot.h"
#include "platform/request_log.h"
#include "runtime/json.h"

namespace game {

namespace {

std::vector<std::string> split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool parseNumber(const std::string& s, double& v) {
  return rt::readNumber(s, v) && std::isfinite(v);
}

bool startsWith(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

std::string fieldJson(const rt::FieldRef& f) {
  struct V {
    std::string operator()(double* p) const { return rt::jsonNumber(*p); }
    std::string operator()(int* p) const { return rt::jsonNumber(*p); }
    std::string operator()(bool* p) const { return *p ? "true" : "false"; }
    std::string operator()(rt::TimerId* p) const { return rt::jsonNumber(*p); }
    std::string operator()(std::string* p) const { return rt::jsonString(*p); }
    std::string operator()(std::vector<int>* p) const {
      std::string o = "[";
      for (std::size_t i = 0; i < p->size(); ++i) o += (i ? "," : "") + rt::jsonNumber((*p)[i]);
      return o + "]";
    }
    std::string operator()(std::vector<double>* p) const {
      std::string o = "[";
      for (std::size_t i = 0; i < p->size(); ++i) o += (i ? "," : "") + rt::jsonNumber((*p)[i]);
      return o + "]";
    }
    std::string operator()(const rt::JsonGetter& g) const { return g(); }
  };
  return std::visit(V{}, f);
}

}  // namespace

Console::Console(SessionOptions options, std::ostream& out, std::ostream& diag)
    : options_(std::move(options)), out_(out), diag_(diag) {
  options_.headless = true;
  owned_ = std::make_unique<Session>(options_, diag_);
  session_ = owned_.get();
  session_->services().loadedShare = [this] { return loadedShare_; };
}

Console::Console(Session& live, std::function<Session&()> relaunch, std::ostream& out,
                 std::ostream& diag)
    : out_(out), diag_(diag), session_(&live), relaunch_(std::move(relaunch)) {}

Console::~Console() {
  shots_.reset();
  owned_.reset();
}

void Console::error(const std::string& message) {
  failed_ = true;
  out_ << "{\"error\":" << rt::jsonString(message) << "}\n";
  out_.flush();
}

int Console::run(std::istream& in) {
  for (std::string text; std::getline(in, text);)
    if (!line(text)) break;
  return failed_ ? 1 : 0;
}

bool Console::line(const std::string& text) {
  std::vector<std::string> words = split(text);
  if (words.empty() || words[0][0] == '#') return true;
  return command(words);
}

rt::Clip* Console::runningLevel() {
  app::Shell& sh = session_->shell();
  if (sh.flow.runningLevel && !sh.flow.runningLevel->className.empty()) return sh.flow.runningLevel.get();
  return nullptr;
}

rt::DisplayObject* Console::resolvePath(const std::string& path) {
  app::Shell& sh = session_->shell();
  if (path == "main") return &sh;
  if (path == "level") return runningLevel();
  if (path == "ads") return &session_->ads().layer();
  if (startsWith(path, "main.")) return sh.find(path.substr(5));
  if (startsWith(path, "level.")) {
    rt::Clip* lv = runningLevel();
    return lv ? lv->find(path.substr(6)) : nullptr;
  }
  if (startsWith(path, "ads.")) return session_->ads().layer().find(path.substr(4));
  if (sh.currentLabel() == "gamepage") {
    if (rt::Clip* lv = runningLevel())
      if (rt::DisplayObject* o = lv->find(path)) return o;
  }
  return sh.find(path);
}

// A point of the item's own area that reaches it (or a child of it) when
// pressed; if every point is covered, its centre, so that whatever is in front
// receives the press, as a finger would.
bool Console::pointAt(rt::DisplayObject& obj, rt::Point& out) {
  if (!obj.shown()) return false;
  rt::Rect b = obj.boundsIn(nullptr);
  if (b.empty()) return false;
  rt::Stage& st = session_->runtime().stage();
  auto reaches = [&](rt::Point p) {
    for (rt::DisplayObject* t = st.hitTest(p.x, p.y); t; t = t->parent())
      if (t == &obj) return true;
    return false;
  };
  rt::Point centre{b.x + b.w / 2, b.y + b.h / 2};
  if (reaches(centre)) {
    out = centre;
    return true;
  }
  constexpr int kGrid = 15;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      rt::Point p{b.x + b.w * (i + 0.5) / kGrid, b.y + b.h * (j + 0.5) / kGrid};
      if (reaches(p)) {
        out = p;
        return true;
      }
    }
  out = centre;
  return true;
}

bool Console::fieldOf(const std::string& name, const rt::FieldRef*& field) {
  // ROOT.FIELD, or ROOT.PATH.FIELD for a field of a placed object.
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  std::string root = name.substr(0, dot), rest = name.substr(dot + 1);
  rt::DisplayObject* base = nullptr;
  if (root == "main") base = &session_->shell();
  else if (root == "level") base = runningLevel();
  else if (root == "ads") base = &session_->ads().layer();
  else {
    // PATH.FIELD without a root: the path is looked up as for presses (the
    // running level first, then the shell).
    std::size_t last = name.rfind('.');
    auto* hf = dynamic_cast<rt::HasFields*>(resolvePath(name.substr(0, last)));
    return hf && (field = hf->fields().find(name.substr(last + 1))) != nullptr;
  }
  if (!base) return false;
  std::size_t last = rest.rfind('.');
  rt::DisplayObject* holder = base;
  std::string fieldName = rest;
  if (auto* hf = dynamic_cast<rt::HasFields*>(holder); hf && (field = hf->fields().find(rest)))
    return true;
  if (last == std::string::npos) return false;
  holder = base->find(rest.substr(0, last));
  fieldName = rest.substr(last + 1);
  auto* hf = dynamic_cast<rt::HasFields*>(holder);
  if (!hf) return false;
  field = hf->fields().find(fieldName);
  return field != nullptr;
}

bool Console::value(const std::string& name, std::string& json) {
  rt::Runtime& runtime = session_->runtime();
  if (name == "sound:copies") return json = rt::jsonNumber(session_->audio().copies()), true;
  if (name == "clock:ms") return json = rt::jsonNumber(rt::toMs(runtime.clock().now())), true;
  if (name == "clock:ticks")
    return json = rt::jsonNumber(double(runtime.clock().ticks())), true;
  std::size_t colon = name.find(':');
  if (colon == std::string::npos) {
    const rt::FieldRef* f = nullptr;
    if (!fieldOf(name, f)) return false;
    json = fieldJson(*f);
    return true;
  }
  rt::DisplayObject* o = resolvePath(name.substr(0, colon));
  if (!o) return false;
  std::string prop = name.substr(colon + 1);
  auto* clip = dynamic_cast<rt::Clip*>(o);
  if (prop == "frame") return clip && (json = rt::jsonNumber(clip->currentFrame()), true);
  if (prop == "label") {
    if (!clip) return false;
    std::string l = clip->currentLabel();
    json = l.empty() ? "null" : rt::jsonString(l);
    return true;
  }
  if (prop == "x") return json = rt::jsonNumber(o->x), true;
  if (prop == "y") return json = rt::jsonNumber(o->y), true;
  if (prop == "scaleX") return json = rt::jsonNumber(o->scaleX), true;
  if (prop == "scaleY") return json = rt::jsonNumber(o->scaleY), true;
  if (prop == "alpha") return json = rt::jsonNumber(o->alpha), true;
  if (prop == "visible") return json = o->visible ? "true" : "false", true;
  if (prop == "button") return json = o->buttonMode ? "true" : "false", true;
  if (prop == "glow") return json = o->filters.empty() ? "false" : "true", true;
  if (prop == "class") {
    json = clip && !clip->className.empty() ? rt::jsonString(clip->className) : "null";
    return true;
  }
  if (prop == "text") {
    auto* t = dynamic_cast<rt::TextField*>(o);
    return t && (json = rt::jsonString(t->text), true);
  }
  return false;
}

bool Console::setValue(const std::string& name, const std::string& text) {
  double num = 0;
  bool isBool = text == "true" || text == "false";
  bool isNum = !isBool && parseNumber(text, num);
  if (std::size_t colon = name.find(':'); colon != std::string::npos) {
    // A display property of an item, as if the code had written it (no
    // scripts run, no events are sent): x, y, scaleX, scaleY, alpha, visible.
    rt::DisplayObject* o = resolvePath(name.substr(0, colon));
    if (!o) return false;
    const std::string prop = name.substr(colon + 1);
    if (prop == "visible") return isBool && (o->visible = text == "true", true);
    double* slot = prop == "x"        ? &o->x
                   : prop == "y"      ? &o->y
                   : prop == "scaleX" ? &o->scaleX
                   : prop == "scaleY" ? &o->scaleY
                   : prop == "alpha"  ? &o->alpha
                                      : nullptr;
    return slot && isNum && (*slot = num, true);
  }
  const rt::FieldRef* f = nullptr;
  if (!fieldOf(name, f)) return false;
  struct V {
    bool isBool, isNum;
    bool flag;
    double num;
    bool operator()(double* p) const { return isNum && (*p = num, true); }
    bool operator()(int* p) const {
      return isNum && num == std::floor(num) && std::abs(num) < 2147483648.0 &&
             (*p = static_cast<int>(num), true);
    }
    bool operator()(bool* p) const { return isBool && (*p = flag, true); }
    bool operator()(rt::TimerId* p) const {
      return isNum && num >= 0 && num == std::floor(num) && num < 4294967296.0 &&
             (*p = static_cast<rt::TimerId>(num), true);
    }
    bool operator()(std::string*) const { return false; }
    bool operator()(std::vector<int>*) const { return false; }
    bool operator()(std::vector<double>*) const { return false; }
    bool operator()(const rt::JsonGetter&) const { return false; }
  };
  return std::visit(V{isBool, isNum, text == "true", num}, *f);
}

void Console::screenshot(const std::string& file) {
  if (!shots_) shots_ = std::make_unique<Screenshotter>();
  std::string why;
  if (!shots_->save(session_->runtime().stage(), file, why)) error("screenshot failed: " + why);
}

bool Console::command(const std::vector<std::string>& w) {
  const std::string& c = w[0];
  rt::Runtime& runtime = session_->runtime();
  rt::Stage& st = runtime.stage();
  auto need = [&](std::size_t n) {
    if (w.size() != n + 1) {
      error("'" + c + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
      return false;
    }
    return true;
  };
  auto number = [&](const std::string& s, double& v) {
    if (parseNumber(s, v)) return true;
    error("not a number: " + s);
    return false;
  };

  if (c == "wait") {
    double ms;
    if (need(1) && number(w[1], ms)) {
      if (ms < 0) error("wait takes a non-negative time");
      else runtime.advanceMs(ms);
    }
  } else if (c == "ticks") {
    double n;
    if (need(1) && number(w[1], n)) {
      if (n < 0 || n != std::floor(n)) error("ticks takes a whole number");
      else runtime.advanceTicks(static_cast<std::int64_t>(n));
    }
  } else if (c == "press" || c == "click" || c == "over" || c == "out") {
    if (!need(1)) return true;
    rt::DisplayObject* o = resolvePath(w[1]);
    rt::Point p;
    if (!o) return error("no such item: " + w[1]), true;
    if (c == "out") {
      st.pointerMove(-100000, -100000);
      return true;
    }
    if (!pointAt(*o, p)) return error("item cannot be pressed: " + w[1]), true;
    if (c == "over") st.pointerMove(p.x, p.y);
    else st.pointerDown(p.x, p.y);
    if (c == "click") st.pointerUp(p.x, p.y);
  } else if (c == "release") {
    if (need(0)) st.pointerUp(st.pointer().x, st.pointer().y);
  } else if (c == "pressat" || c == "releaseat") {
    double x, y;
    if (!need(2) || !number(w[1], x) || !number(w[2], y)) return true;
    rt::Point g = session_->shell().localToGlobal({x, y});
    if (c == "pressat") st.pointerDown(g.x, g.y);
    else st.pointerUp(g.x, g.y);
  } else if (c == "get") {
    if (w.size() < 2) return error("'get' takes at least one name"), true;
    std::string line = "{";
    std::vector<std::string> unknown;
    for (std::size_t i = 1; i < w.size(); ++i) {
      std::string v;
      if (!value(w[i], v)) {
        v = "null";
        unknown.push_back(w[i]);
      }
      line += (i > 1 ? "," : "") + rt::jsonString(w[i]) + ":" + v;
    }
    out_ << line << "}\n";
    for (const auto& u : unknown) error("unknown name: " + u);
  } else if (c == "set") {
    if (need(2) && !setValue(w[1], w[2])) error("cannot set " + w[1] + " to " + w[2]);
  } else if (c == "rand") {
    if (w.size() < 2) return error("'rand' takes at least one value"), true;
    for (std::size_t i = 1; i < w.size(); ++i) {
      double r;
      if (!number(w[i], r)) return true;
      if (r < 0 || r >= 1) return error("random values lie in [0, 1): " + w[i]), true;
      runtime.random().queue(r);
    }
  } else if (c == "activate") {
    if (need(0)) st.activate();
  } else if (c == "deactivate") {
    if (need(0)) st.deactivate();
  } else if (c == "resize") {
    double wd, ht;
    if (!need(2) || !number(w[1], wd) || !number(w[2], ht)) return true;
    if (wd < 1 || ht < 1 || wd != std::floor(wd) || ht != std::floor(ht) || wd > 16384 || ht > 16384)
      return error("resize takes a size in whole pixels"), true;
    st.resize(static_cast<int>(wd), static_cast<int>(ht));
  } else if (c == "ad-ready") {
    if (need(0)) session_->ads().makeReady();
  } else if (c == "loading") {
    double p;
    if (need(1) && number(w[1], p)) {
      if (p < 0 || p > 100) error("loading takes a percentage from 0 to 100");
      else if (relaunch_) error("loading: this game measures its own loading");
      else loadedShare_ = p / 100.0;
    }
  } else if (c == "log") {
    if (!need(0)) return true;
    std::string line = "[";
    auto entries = session_->log().take();
    for (std::size_t i = 0; i < entries.size(); ++i)
      line += (i ? "," : "") + platform::toJson(entries[i]);
    out_ << line << "]\n";
  } else if (c == "relaunch") {
    if (!need(0)) return true;
    shots_.reset();
    if (relaunch_) {
      session_ = &relaunch_();
    } else {
      owned_.reset();
      owned_ = std::make_unique<Session>(options_, diag_);
      session_ = owned_.get();
      session_->services().loadedShare = [this] { return loadedShare_; };
    }
  } else if (c == "screenshot") {
    if (need(1)) screenshot(w[1]);
  } else if (c == "quit") {
    return false;
  } else {
    error("unknown command: " + c);
  }
  out_.flush();
  return true;
}

}  // namespace game
