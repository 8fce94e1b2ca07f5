// The renderer's warnings (a missing font, artwork that cannot be made): each
// is written to stderr once, however often the frames meet it.
#pragma once

#include <cstdio>
#include <set>
#include <string>

namespace platform {

class WarnOnce {
 public:
  // Writes "renderer: <msg>" to stderr, unless it was written already.
  void operator()(const std::string& msg) {
    if (seen_.insert(msg).second) std::fprintf(stderr, "renderer: %s\n", msg.c_str());
  }

 private:
  std::set<std::string> seen_;  // the messages written so far
};

}  // namespace platform
