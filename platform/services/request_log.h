// The platform requests that the game has made (banner, interstitial, links,
// music, keep-awake), in order. Every service writes here in every mode, so a
// headless run can show exactly what a windowed run would have asked for.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

struct Request {
  using Value = std::variant<std::string, double>;
  std::string type;  // "banner", "interstitial-load", "open-url", ...
  std::vector<std::pair<std::string, Value>> fields;
};

class RequestLog {
 public:
  void add(Request r) { entries_.push_back(std::move(r)); }
  // Returns and forgets the requests recorded so far.
  std::vector<Request> take() { return std::exchange(entries_, {}); }
  const std::vector<Request>& entries() const { return entries_; }

 private:
  std::vector<Request> entries_;
};

// One request as a line of JSON: {"type":"open-url","url":"https://..."}.
std::string toJson(const Request& r);

}  // namespace platform
