// JSON text for the values that tools read by name (fields, requests, console
// output). Numbers keep full precision: integral values print as integers,
// others as the shortest text that reads back to the same double; values JSON
// cannot hold (NaN, infinities) print as null. Strings come out as valid UTF-8
// whatever bytes go in: a byte sequence that is not UTF-8 (a stray continuation
// byte, a cut-off, overlong or surrogate sequence) becomes one U+FFFD per
// maximal bad run, as Unicode recommends, since JSON has no escape for a raw byte.
#include "runtime/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none;
// `bad` is then how many bytes the replacement stands for (at least 1).
std::size_t utf8Sequence(const std::string& s, std::size_t i, std::size_t& bad) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = at(i);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) len = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;       // no overlong forms
    else if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    else if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  }
  bad = 1;
  if (len == 0) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char c = at(i + k);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
    bad = k + 1;
  }
  return len;
}

}  // namespace

std::string jsonString(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      std::size_t bad = 1;
      if (std::size_t len = utf8Sequence(s, i, bad)) {
        out.append(s, i, len);
        i += len - 1;
      } else {
        out += "\xEF\xBF\xBD";  // U+FFFD
        i += bad - 1;
      }
      continue;
    }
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
          out += ch;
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

}  // namespace rt
