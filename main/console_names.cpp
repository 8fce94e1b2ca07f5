#include "main/console_names.h"

#include <cmath>

#include "art/screens.h"
#include "runtime/json.h"

namespace game {

namespace {

bool startsWith(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

const rt::FieldRef* fieldOf(rt::DisplayObject* holder, std::string_view name) {
  auto* hf = dynamic_cast<rt::HasFields*>(holder);
  return hf ? hf->fields().find(name) : nullptr;
}

// Appends the items below `holder` (whose path is `path`) that a path of
// instance names reaches, skipping `skip` (the running level, listed under
// its own root).
void listItems(const rt::DisplayObject& holder, const std::string& path,
               const rt::DisplayObject* skip, std::string& json) {
  for (const auto& c : holder.children()) {
    if (c.get() == skip || c->name.empty() || !c->visible || holder.child(c->name) != c.get())
      continue;
    const std::string at = path + "." + c->name;
    const auto* clip = dynamic_cast<const rt::Clip*>(c.get());
    const bool presses =
        c->hasListener(rt::EventType::Press) || c->hasListener(rt::EventType::Click);
    json += std::string(json.size() > 1 ? "," : "") + "{\"name\":" + rt::jsonString(at) +
            ",\"class\":" +
            (clip && !clip->className.empty() ? rt::jsonString(clip->className) : "null") +
            ",\"frame\":" + (clip ? rt::jsonNumber(clip->currentFrame()) : "null") +
            ",\"x\":" + rt::jsonNumber(c->x) + ",\"y\":" + rt::jsonNumber(c->y) +
            ",\"presses\":" + (presses ? "true" : "false") + "}";
    listItems(*c, at, skip, json);
  }
}

// A box in screen pixels, as JSON.
std::string boxJson(const rt::Rect& b) {
  return "{\"x\":" + rt::jsonNumber(b.x) + ",\"y\":" + rt::jsonNumber(b.y) +
         ",\"w\":" + rt::jsonNumber(b.w) + ",\"h\":" + rt::jsonNumber(b.h) + "}";
}

// Appends, in drawing order, every shown text field below `holder` that has
// words to show and whose box meets the screen.
void listTexts(const rt::DisplayObject& holder, const rt::Stage& stage, std::string& json) {
  for (const auto& c : holder.children()) {
    if (!c->visible) continue;
    if (const auto* t = dynamic_cast<const rt::TextField*>(c.get())) {
      const std::string& words = t->words(stage.hoverLooks);
      const rt::Rect b = t->boundsIn(nullptr);
      const bool onScreen = b.x < stage.fullScreenWidth && b.y < stage.fullScreenHeight &&
                            b.x + b.w > 0 && b.y + b.h > 0;
      if (!words.empty() && !b.empty() && onScreen) {
        // The letters' size as drawn: the field's size along its own vertical axis.
        const rt::Point top = t->localToGlobal({0, 0}), foot = t->localToGlobal({0, t->size});
        json += std::string(json.size() > 1 ? "," : "") + "{\"text\":" + rt::jsonString(words) +
                ",\"box\":" + boxJson(b) +
                ",\"size\":" + rt::jsonNumber(std::hypot(foot.x - top.x, foot.y - top.y)) + "}";
      }
    }
    listTexts(*c, stage, json);
  }
}

}  // namespace

std::string ConsoleNames::texts() {
  const rt::Stage& stage = session_.runtime().stage();
  std::string json = "[";
  listTexts(stage, stage, json);
  return json + "]";
}

std::string ConsoleNames::items() {
  std::string json = "[";
  app::Shell& sh = session_.shell();
  rt::Clip* level = runningLevel();
  const bool levelShown = level && level->shown() && sh.showing(screens::Screen::Game);
  if (sh.shown()) listItems(sh, "main", level, json);
  if (levelShown) listItems(*level, "level", nullptr, json);
  rt::DisplayObject& ads = session_.ads().layer();
  if (ads.shown()) listItems(ads, "ads", nullptr, json);
  return json + "]";
}

rt::Clip* ConsoleNames::runningLevel() {
  app::Shell& sh = session_.shell();
  if (sh.flow.runningLevel && !sh.flow.runningLevel->className.empty())
    return sh.flow.runningLevel.get();
  return nullptr;
}

rt::DisplayObject* ConsoleNames::item(const std::string& path) {
  app::Shell& sh = session_.shell();
  if (path == "main") return &sh;
  if (path == "level") return runningLevel();
  if (path == "ads") return &session_.ads().layer();
  if (startsWith(path, "main.")) return sh.find(path.substr(5));
  if (startsWith(path, "level.")) {
    rt::Clip* lv = runningLevel();
    return lv ? lv->find(path.substr(6)) : nullptr;
  }
  if (startsWith(path, "ads.")) return session_.ads().layer().find(path.substr(4));
  if (sh.showing(screens::Screen::Game)) {
    if (rt::Clip* lv = runningLevel())
      if (rt::DisplayObject* o = lv->find(path)) return o;
  }
  return sh.find(path);
}

const rt::FieldRef* ConsoleNames::field(const std::string& name) {
  // ROOT.FIELD, or ROOT.PATH.FIELD for a field of a placed object.
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) return nullptr;
  const std::string root = name.substr(0, dot), rest = name.substr(dot + 1);
  rt::DisplayObject* base = nullptr;
  if (root == "main") base = &session_.shell();
  else if (root == "level") base = runningLevel();
  else if (root == "ads") base = &session_.ads().layer();
  else {
    // PATH.FIELD without a root: the path is looked up as for presses (the
    // running level first, then the shell).
    std::size_t last = name.rfind('.');
    return fieldOf(item(name.substr(0, last)), name.substr(last + 1));
  }
  if (!base) return nullptr;
  if (const rt::FieldRef* f = fieldOf(base, rest)) return f;
  std::size_t last = rest.rfind('.');
  if (last == std::string::npos) return nullptr;
  return fieldOf(base->find(rest.substr(0, last)), rest.substr(last + 1));
}

bool ConsoleNames::get(const std::string& name, std::string& json) {
  rt::Runtime& runtime = session_.runtime();
  if (name == "sound:copies") return json = rt::jsonNumber(session_.audio().copies()), true;
  if (name == "clock:ms") return json = rt::jsonNumber(rt::toMs(runtime.clock().now())), true;
  if (name == "clock:ticks")
    return json = rt::jsonNumber(double(runtime.clock().ticks())), true;
  std::size_t colon = name.find(':');
  if (colon == std::string::npos) {
    const rt::FieldRef* f = field(name);
    return f && (json = rt::fieldJson(*f), true);
  }
  rt::DisplayObject* o = item(name.substr(0, colon));
  if (!o) return false;
  const std::string prop = name.substr(colon + 1);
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
  if (prop == "bounds") return json = boxJson(o->boundsIn(nullptr)), true;
  if (prop == "touchBounds") return json = boxJson(runtime.stage().touchBounds(*o)), true;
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

bool ConsoleNames::set(const std::string& name, const std::string& text) {
  std::size_t colon = name.find(':');
  if (colon == std::string::npos) {
    const rt::FieldRef* f = field(name);
    return f && rt::setField(*f, text);
  }
  rt::DisplayObject* o = item(name.substr(0, colon));
  if (!o) return false;
  const std::string prop = name.substr(colon + 1);
  if (prop == "visible") return rt::setField(&o->visible, text);
  double* slot = prop == "x"        ? &o->x
                 : prop == "y"      ? &o->y
                 : prop == "scaleX" ? &o->scaleX
                 : prop == "scaleY" ? &o->scaleY
                 : prop == "alpha"  ? &o->alpha
                                    : nullptr;
  return slot && rt::setField(slot, text);
}

}  // namespace game
