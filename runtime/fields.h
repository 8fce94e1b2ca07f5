// Named fields of a game object, for tools that read and set state by name
// (the scripted console, tests, replays). Each entry points at a member; a
// structured value (a table) is given as a function that returns JSON text.
// fieldJson() and setField() read and write any entry, so a new field needs
// nothing but its line in its class's table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/scheduler.h"

namespace rt {

using JsonGetter = std::function<std::string()>;

// A list of whole numbers that name things (peekers 1..3, onlookers 1..3):
// every entry must lie in [lo, hi], so a list set from outside never holds a
// number that the code that reads it would use as an index out of range.
struct WholesWithin {
  std::vector<int>* list;
  int lo, hi;  // the entries' range, inclusive
};

using FieldRef = std::variant<double*, int*, bool*, TimerId*, std::string*, std::vector<int>*,
                              std::vector<double>*, WholesWithin, JsonGetter>;

// The largest magnitude a tool may set into a number field: 2^27 - 1, the
// largest score or time the store keeps. A count, a time or a score set from
// outside stays far enough from the limits of its type that the game's own
// sums and steps on it (a second more of play, eight scores added up, seconds
// turned into text) cannot overflow.
inline constexpr double kMaxFieldNumber = 134217727;

// The field's value as JSON text.
std::string fieldJson(const FieldRef& field);
// Sets the field from text as a tool writes it: a finite number within
// +-kMaxFieldNumber (whole for an int; a timer id is any 32-bit id), true or
// false, or a list of such numbers "[1,2,3]" for a list field (each entry
// within the field's range for a WholesWithin). Strings and JSON getters are
// read-only. Returns false, changing nothing, when the text does
// not fit the field.
bool setField(const FieldRef& field, std::string_view text);
// A finite number written as in C (from_chars: "12", "-0.5", "1e3", ".5").
bool parseNumber(std::string_view text, double& value);

class FieldTable {
 public:
  void add(std::string name, FieldRef ref) { fields_[std::move(name)] = std::move(ref); }
  const FieldRef* find(std::string_view name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [n, f] : fields_) out.push_back(n);
    return out;
  }

 private:
  std::map<std::string, FieldRef, std::less<>> fields_;
};

// Implemented by objects whose fields can be read and set by name.
class HasFields {
 public:
  virtual ~HasFields() = default;
  const FieldTable& fields() const { return fields_; }

 protected:
  FieldTable fields_;
};

}  // namespace rt
