// JSON text of single values, for the tools that read game state by name.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// A string as a JSON string literal, quotes included.
std::string jsonString(const std::string& s);
// A number with round-trip precision (integers without a fraction).
std::string jsonNumber(double v);
// Reads a whole decimal number ("12", "-0.5", "1e3"; no spaces, '+', hex or
// words) into v; false if `text` is anything else.
bool readNumber(std::string_view text, double& v);

}  // namespace rt
