// The record in memory, the same for every place it is kept (store.cpp: a
// SQLite file; store_web.cpp: the browser's storage).
#include <cmath>

#include "platform/store/store.h"

namespace platform {

std::optional<double> Store::get(std::string_view key) const {
  auto it = record_.find(key);
  if (it == record_.end()) return std::nullopt;
  return it->second;
}

bool Store::usableKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  for (const char c : key) {
    const bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '-';
    if (!name) return false;
  }
  return true;
}

void Store::set(std::string_view key, double value) {
  if (!std::isfinite(value)) return;  // the record holds numbers only
  auto it = record_.find(key);
  if (it != record_.end()) {
    if (it->second == value) return;
    it->second = value;
  } else {
    record_.emplace(std::string(key), value);
  }
  dirty_ = true;
}

}  // namespace platform
