// JSON text of single values, for the tools that read game state by name.
#pragma once

#include <string>

namespace rt {

// A string as a JSON string literal, quotes included.
std::string jsonString(const std::string& s);
// A number with round-trip precision (integers without a fraction).
std::string jsonNumber(double v);

}  // namespace rt
