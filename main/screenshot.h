// Headless screenshots for the console: a software renderer on an off-screen
// surface the size of the display root, with all artwork loaded on first use.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/stage.h"

namespace game {

class Screenshotter {
 public:
  Screenshotter();
  ~Screenshotter();
  bool save(rt::Stage& stage, const std::filesystem::path& file, std::string& why);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace game
