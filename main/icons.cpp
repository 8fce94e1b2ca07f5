// Build tool: rasterises the application's square SVG icon into the PNG sizes
// of the desktop's icon theme, with the game's own rasteriser.
//   sk-icons ICON.svg OUT_DIR NAME SIZE...
// writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for each size.
#include <SDL_image.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "main/tool_args.h"
#include "platform/render/svg_raster.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* usage = "usage: sk-icons ICON.svg OUT_DIR NAME SIZE...\n";
  int status = 0;
  const auto words = game::toolWords(argc, argv, "sk-icons", usage, 4, std::size_t(-1), status);
  if (!words) return status;
  const std::vector<std::string>& w = *words;
  try {
    platform::SvgDocument icon(w[0]);
    for (std::size_t i = 3; i < w.size(); ++i) {
      const std::string& arg = w[i];
      int n = 0;
      auto r = std::from_chars(arg.data(), arg.data() + arg.size(), n);
      if (r.ec != std::errc() || r.ptr != arg.data() + arg.size() || n < 1 || n > 4096) {
        std::cerr << "sk-icons: not a size: " << arg << "\n";
        return 2;
      }
      const std::string side = std::to_string(n);
      const fs::path dir = fs::path(w[1]) / (side + "x" + side) / "apps";
      fs::create_directories(dir);
      platform::SurfacePtr s = icon.rasterise(n, n);
      const fs::path file = dir / (w[2] + ".png");
      if (!s || IMG_SavePNG(s.get(), file.c_str()) != 0) {
        std::cerr << "sk-icons: cannot write " << file.string() << "\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "sk-icons: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
