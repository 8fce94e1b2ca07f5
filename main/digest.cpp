#include "main/digest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "runtime/fields.h"
#include "runtime/json.h"

namespace game {

namespace {

// A number in the digest's canonical form (see the header).
void num(std::string& out, double v) {
  constexpr double kWhole = 9007199254740992.0;  // 2^53
  constexpr double kQuantum = 4294967296.0;      // 2^32
  constexpr double kSmall = 1073741824.0;        // 2^30
  if (std::isnan(v)) {
    out += "nan";
  } else if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
  } else if (v == std::trunc(v) && std::fabs(v) < kWhole) {
    out += std::to_string(static_cast<long long>(v));
  } else if (std::fabs(v) < kSmall) {
    out += 'q';
    out += std::to_string(std::llround(v * kQuantum));
  } else {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char buf[24];
    std::snprintf(buf, sizeof buf, "b%016llx", static_cast<unsigned long long>(bits));
    out += buf;
  }
}

// JSON text with every number written canonically (strings kept as they are).
void canonicalJson(std::string& out, const std::string& json) {
  for (std::size_t i = 0; i < json.size();) {
    const char c = json[i];
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < json.size() && json[j] != '"') j += json[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, json.size());
      out.append(json, i, j - i);
      i = j;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t j = i + 1;
      while (j < json.size() && std::strchr("0123456789.eE+-", json[j])) ++j;
      double v = 0;
      if (rt::parseNumber(std::string_view(json).substr(i, j - i), v))
        num(out, v);
      else
        out.append(json, i, j - i);
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
}

class Writer {
 public:
  explicit Writer(Session& s) : s_(s), rt_(s.runtime()) {}

  std::string text() {
    out_.reserve(1 << 16);
    rt::Scheduler& clock = rt_.clock();
    out_ += "state 1\nclock ";
    num(out_, double(clock.now()));
    out_ += ' ';
    num(out_, double(clock.ticks()));
    const rt::Random& r = rt_.random();
    out_ += "\nrandom " + std::to_string(r.seedValue()) + ' ' + std::to_string(r.draws());
    for (double q : r.queued()) {
      out_ += " q ";
      num(out_, q);
    }
    rt::Stage& st = rt_.stage();
    out_ += "\nstage " + std::to_string(st.fullScreenWidth) + ' ' +
            std::to_string(st.fullScreenHeight) + (st.pointerIsDown() ? " 1 " : " 0 ");
    num(out_, st.pointer().x);
    out_ += ' ';
    num(out_, st.pointer().y);
    platform::Ads& ads = s_.ads();
    out_ += std::string("\nads ") + (ads.loadingInterstitial() ? '1' : '0') + ' ' +
            (ads.isInterstitialReady() ? '1' : '0') + ' ' + (ads.showingInterstitial() ? '1' : '0');
    out_ += "\nsound " + std::to_string(s_.audio().copies()) + '\n';
    clock.forEachTimer([this](rt::TimerId, rt::Time due, rt::Time period, const rt::Guard& g) {
      if (g.expired()) return;
      out_ += "timer ";
      num(out_, double(due));
      out_ += ' ';
      num(out_, double(period));
      out_ += '\n';
    });
    // Tweens name their targets by path: find those paths in the walk first.
    std::vector<rt::Tweener::View> tweens;
    // (A tween whose target has died writes nothing more: it does not count.)
    rt_.tweens().forEachTween([&](const rt::Tweener::View& v) {
      if (!v.target) return;
      tweens.push_back(v);
      paths_[v.target];
    });
    std::string objects;
    walk(st, "stage", objects);
    for (const rt::Tweener::View& v : tweens) {
      out_ += "tween ";
      const std::string& at = paths_[v.target];
      out_ += at.empty() ? std::string("off") : at;  // alive, but off the display list
      out_ += ' ';
      num(out_, double(v.start));
      out_ += ' ';
      num(out_, double(v.duration));
      out_ += v.yoyo ? " 1" : " 0";
      for (const auto& to : v.to) {
        out_ += ' ';
        if (to)
          num(out_, *to);
        else
          out_ += '-';
      }
      out_ += '\n';
    }
    out_ += objects;
    return std::move(out_);
  }

 private:
  void field(std::string& out, const rt::FieldRef& f) {
    struct Visit {
      Writer& w;
      std::string& out;
      void operator()(double* v) { num(out, *v); }
      void operator()(int* v) { out += std::to_string(*v); }
      void operator()(bool* v) { out += *v ? '1' : '0'; }
      void operator()(rt::TimerId* v) {
        out += *v == 0 ? "none" : w.rt_.clock().active(*v) ? "on" : "off";
      }
      void operator()(std::string* v) { out += rt::jsonString(*v); }
      void operator()(std::vector<int>* v) {
        for (int i : *v) out += ' ' + std::to_string(i);
      }
      void operator()(const rt::WholesWithin& v) { (*this)(v.list); }
      void operator()(std::vector<double>* v) {
        for (double d : *v) {
          out += ' ';
          num(out, d);
        }
      }
      void operator()(const rt::JsonGetter& g) { canonicalJson(out, g()); }
    };
    std::visit(Visit{*this, out}, f);
  }

  void walk(const rt::DisplayObject& o, const std::string& path, std::string& out) {
    if (auto it = paths_.find(&o); it != paths_.end()) it->second = path;
    out += "obj " + path + ' ';
    if (auto* c = dynamic_cast<const rt::Clip*>(&o)) {
      out += "C " + std::to_string(c->currentFrame()) + ' ' + std::to_string(c->totalFrames()) +
             (c->isPlaying() ? " 1 " : " 0 ") + (c->className.empty() ? "-" : c->className);
    } else if (auto* im = dynamic_cast<const rt::Image*>(&o)) {
      out += "I " + im->asset + ' ';
      num(out, im->width);
      out += ' ';
      num(out, im->height);
    } else if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
      out += "F ";
      num(out, f->width);
      out += ' ';
      num(out, f->height);
    } else if (auto* t = dynamic_cast<const rt::TextField*>(&o)) {
      out += "T ";
      num(out, t->width);
      out += ' ';
      num(out, t->height);
    } else {
      out += 'O';
    }
    for (double v : {o.x, o.y, o.scaleX, o.scaleY, o.rotation}) {
      out += ' ';
      num(out, v);
    }
    out += ' ';
    for (bool b : {o.visible, o.buttonMode, o.mouseEnabled, o.mouseChildren, o.clipChildren})
      out += b ? '1' : '0';
    if (o.clipChildren)
      for (double v : {o.clipRect.x, o.clipRect.y, o.clipRect.w, o.clipRect.h}) {
        out += ' ';
        num(out, v);
      }
    unsigned mask = 0;
    for (int e = 0; e <= static_cast<int>(rt::EventType::Deactivate); ++e)
      if (o.hasListener(static_cast<rt::EventType>(e))) mask |= 1u << e;
    out += ' ' + std::to_string(mask) + '\n';
    if (auto* hf = dynamic_cast<const rt::HasFields*>(&o))
      for (const std::string& name : hf->fields().names()) {
        out += "field " + path + '.' + name + ' ';
        field(out, *hf->fields().find(name));
        out += '\n';
      }
    const auto& kids = o.children();
    for (std::size_t i = 0; i < kids.size(); ++i)
      walk(*kids[i], path + '/' + std::to_string(i) + ':' + kids[i]->name, out);
  }

  Session& s_;
  rt::Runtime& rt_;
  std::string out_;
  std::unordered_map<const rt::DisplayObject*, std::string> paths_;  // tween targets' paths
};

}  // namespace

std::string stateText(Session& session) { return Writer(session).text(); }

std::uint64_t stateDigest(Session& session) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a 64
  for (unsigned char c : stateText(session)) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string digestHex(std::uint64_t digest) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest));
  return buf;
}

}  // namespace game
