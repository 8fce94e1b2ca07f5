// Build tool: rasterises the application's square SVG icon into the PNG sizes
// of the desktop's icon theme, with the game's own rasteriser.
//   sk-icons ICON.svg OUT_DIR NAME SIZE...
// writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for each size.
#include <SDL_image.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/svg_raster.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 5) {
    std::cerr << "usage: sk-icons ICON.svg OUT_DIR NAME SIZE...\n";
    return 2;
  }
  try {
    platform::SvgDocument icon(argv[1]);
    for (int i = 4; i < argc; ++i) {
      const std::string arg = argv[i];
      int n = 0;
      auto r = std::from_chars(arg.data(), arg.data() + arg.size(), n);
      if (r.ec != std::errc() || r.ptr != arg.data() + arg.size() || n < 1 || n > 4096) {
        std::cerr << "sk-icons: not a size: " << arg << "\n";
        return 2;
      }
      const std::string side = std::to_string(n);
      const fs::path dir = fs::path(argv[2]) / (side + "x" + side) / "apps";
      fs::create_directories(dir);
      platform::SurfacePtr s = icon.rasterise(n, n);
      const fs::path file = dir / (std::string(argv[3]) + ".png");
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
