// JSON text for the values that tools read by name (fields, requests, console
// output). Numbers keep full precision: integral values print as integers,
// others as the shortest text that reads back to the same double; values JSON
// cannot hold (NaN, infinities) print as null.
#include "runtime/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace rt {

std::string jsonString(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;  // UTF-8 passes through unchanged
        }
    }
  }
  out += '"';
  return out;
}

std::string jsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  // Integers up to 2^53 are exact in a double: print them without a fraction
  // or exponent (-0 prints as 0).
  if (v == std::trunc(v) && std::fabs(v) <= 9007199254740992.0) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v));
    return std::string(buf, r.ptr);
  }
#if defined(__cpp_lib_to_chars)
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip form
  return std::string(buf, r.ptr);
#else
  // A standard library without floating-point to_chars (the web build's): the
  // fewest significant digits that read back to the same double.
  for (int digits = 15;; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (digits >= 17 || std::strtod(buf, nullptr) == v) return buf;
  }
#endif
}

bool readNumber(std::string_view text, double& v) {
  const char* b = text.data();
  const char* e = b + text.size();
#if defined(__cpp_lib_to_chars)
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
#else
  // strtod also takes spaces, a '+', hex and words: only what from_chars takes.
  if (b == e) return false;
  for (const char* p = b; p != e; ++p) {
    const char c = *p;
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' ||
                    ((c == '-') && (p == b || p[-1] == 'e' || p[-1] == 'E')) ||
                    (c == '+' && p != b && (p[-1] == 'e' || p[-1] == 'E'));
    if (!ok) return false;
  }
  const std::string copy(text);
  char* stop = nullptr;
  v = std::strtod(copy.c_str(), &stop);
  return stop == copy.c_str() + copy.size();
#endif
}

}  // namespace rt
