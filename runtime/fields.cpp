// Reading and writing named fields as text. One visitor per direction covers
// every kind of field, so the tools that use them never switch on kinds.
#include "runtime/fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "runtime/json.h"

namespace rt {

namespace {

// A comma goes before each entry but the first, so an empty list gives "[]", which parseList reads
// back as empty.
template <class T>
std::string listJson(const std::vector<T>& list) {
  std::string o = "[";
  for (std::size_t i = 0; i < list.size(); ++i) o += (i ? "," : "") + jsonNumber(list[i]);
  return o + "]";
}

// One number into a field of type T, or false.
bool fromNumber(double v, double& out) {
  if (std::abs(v) > kMaxFieldNumber) return false;
  out = v;
  return true;
}
bool fromNumber(double v, int& out) {
  // The tests come before the cast, which would silently drop a fraction: 2.5 is refused because
  // its floor is 2.
  if (v != std::floor(v) || std::abs(v) > kMaxFieldNumber) return false;
  out = static_cast<int>(v);
  return true;
}
bool fromNumber(double v, TimerId& out) {
  // The largest number accepted is 4294967295, the top of an unsigned 32-bit range.
  if (v < 0 || v != std::floor(v) || v >= 4294967296.0) return false;
  out = static_cast<TimerId>(v);
  return true;
}

template <class T>
bool parseScalar(std::string_view text, T& out) {
  double v = 0;
  // The target changes only when both steps succeed; text that does not parse never reaches
  // fromNumber.
  return parseNumber(text, v) && fromNumber(v, out);
}

// "[a,b,...]" with optional blanks around the entries; "[]" is the empty list.
template <class T>
bool parseList(std::string_view text, std::vector<T>& out) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  text = trim(text);
  // The size test comes first because front and back must not be called on an empty view.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  text = trim(text.substr(1, text.size() - 2));
  // Entries gather in a local list, so a bad one leaves the caller's list as it was.
  std::vector<T> list;
  // For "1, 2" the first pass reads 1 and leaves " 2"; the second finds no comma, reads 2 and
  // stops. In "1,,2" the middle entry is empty, which parseNumber refuses.
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    T v{};
    if (!parseScalar(trim(text.substr(0, comma)), v)) return false;
    list.push_back(v);
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
    // Without this test "[1,]" would end the loop with nothing left and pass as [1].
    if (trim(text).empty()) return false;  // a trailing comma
  }
  out = std::move(list);
  return true;
}

}  // namespace

bool parseNumber(std::string_view text, double& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  double v = 0;
#if defined(__cpp_lib_to_chars)
  auto r = std::from_chars(b, e, v);
  // The parse must reach the end, so "12px" is refused. from_chars accepts "inf" and "nan", which
  // the finite test drops.
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
#else
  // A standard library without floating-point from_chars (the web build's):
  // strtod, on only what from_chars takes (no spaces, '+', hex or words).
  if (b == e) return false;
  for (const char* p = b; p != e; ++p) {
    const char c = *p;
    // A sign past the start is allowed only right after the exponent letter: "1e-5" passes, "1-5"
    // does not.
    const bool exponentSign = p != b && (p[-1] == 'e' || p[-1] == 'E');
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' ||
                    (c == '-' && (p == b || exponentSign)) || (c == '+' && exponentSign);
    if (!ok) return false;
  }
  // strtod needs a terminated string, which a view does not promise.
  const std::string copy(text);
  char* stop = nullptr;
  v = std::strtod(copy.c_str(), &stop);
  // Stopping short means leftover text, as in "1.2.3", where strtod ends before the second dot.
  if (stop != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
#endif
  value = v;
  return true;
}

std::string fieldJson(const FieldRef& field) {
  struct V {
    std::string operator()(double* p) const { return jsonNumber(*p); }
    std::string operator()(int* p) const { return jsonNumber(*p); }
    std::string operator()(bool* p) const { return *p ? "true" : "false"; }
    std::string operator()(TimerId* p) const { return jsonNumber(*p); }
    std::string operator()(std::string* p) const { return jsonString(*p); }
    std::string operator()(std::vector<int>* p) const { return listJson(*p); }
    std::string operator()(std::vector<double>* p) const { return listJson(*p); }
    std::string operator()(const WholesWithin& w) const { return listJson(*w.list); }
    std::string operator()(const JsonGetter& g) const { return g(); }
  };
  return std::visit(V{}, field);
}

bool setField(const FieldRef& field, std::string_view text) {
  struct V {
    std::string_view text;
    bool operator()(double* p) const { return parseScalar(text, *p); }
    bool operator()(int* p) const { return parseScalar(text, *p); }
    bool operator()(TimerId* p) const { return parseScalar(text, *p); }
    bool operator()(bool* p) const {
      if (text != "true" && text != "false") return false;
      *p = text == "true";
      return true;
    }
    bool operator()(std::vector<int>* p) const { return parseList(text, *p); }
    bool operator()(std::vector<double>* p) const { return parseList(text, *p); }
    bool operator()(const WholesWithin& w) const {
      // The whole list is checked before it is stored, so one entry out of range leaves the field
      // unchanged. Both limits are allowed: with lo 0 and hi 3, [0,3] is stored and [0,4] is
      // refused.
      std::vector<int> list;
      if (!parseList(text, list)) return false;
      for (int v : list)
        if (v < w.lo || v > w.hi) return false;
      *w.list = std::move(list);
      return true;
    }
    // Strings and getter fields can be read through fieldJson but not written here; the caller
    // gets false.
    bool operator()(std::string*) const { return false; }
    bool operator()(const JsonGetter&) const { return false; }
  };
  return std::visit(V{text}, field);
}

}  // namespace rt
