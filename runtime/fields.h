// Named fields of a game object, for tools that read and set state by name
// (the scripted console, tests, replays). Each entry points at a member; a
// structured value (a table) is given as a function that returns JSON text.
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
using FieldRef = std::variant<double*, int*, bool*, TimerId*, std::string*, std::vector<int>*,
                              std::vector<double>*, JsonGetter>;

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
