// The game's entry point: the windowed game, or the scripted console with
// --script. The window loop runs one frame per call of Host::frame(), with no
// blocking waits; the game's logic, drawing and input all run on this thread.
//
// Exit statuses: 0 normal end, 1 a failed script command or a start-up
// failure, 2 a bad option, an unreadable script or no display (the message
// names --script, which needs none).
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "main/console.h"
#include "main/options.h"
#include "main/session.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/renderer.h"
#include "platform/svg_raster.h"
#include "platform/video.h"
#include "runtime/json.h"
#include "settings.h"

namespace {

int runScript(const game::Options& opt) {
  game::SessionOptions so;
  so.headless = true;
  so.dataDir = opt.dataDir ? *opt.dataDir : game::defaultDataDir();
  so.seed = opt.seed;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (*opt.script != "-") {
    // A directory opens as a file that reads as nothing: refused as a bad line
    // would be, with one error line and status 1, before any game starts.
    std::error_code ec;
    if (std::filesystem::is_directory(*opt.script, ec)) {
      const std::string why = "cannot read script " + *opt.script + ": it is a directory";
      std::cout << "{\"error\":" << rt::jsonString(why) << "}\n";
      std::cerr << "stolen-kisses: " << why << "\n";
      return 1;
    }
    file.open(*opt.script);
    if (!file) {
      std::cerr << "stolen-kisses: cannot read script " << *opt.script << "\n";
      return 2;
    }
    in = &file;
  }
  game::Console console(so, std::cout, std::cerr);
  return console.run(*in);
}

// The desktop matches the window to the installed .desktop file by its class
// (X11) or app id (Wayland), read when the window is made. Set only for that
// moment, and only when the user has not chosen one.
class WindowClass {
 public:
  WindowClass() {
    const std::string id(settings::kAppId);
    for (const char* v : kVariables)
      if (!std::getenv(v)) {
        setenv(v, id.c_str(), 1);
        set_.push_back(v);
      }
  }
  ~WindowClass() {
    for (const char* v : set_) unsetenv(v);
  }

 private:
  static constexpr const char* kVariables[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};
  std::vector<const char*> set_;
};

std::optional<platform::Video> openWindow(const platform::WindowOptions& wo) {
  WindowClass named;
  try {
    return std::optional<platform::Video>(std::in_place, wo);
  } catch (const platform::NoDisplay& e) {
    std::cerr << "stolen-kisses: no display to open a window on (" << e.what()
              << "); use --script FILE to run the game without one\n";
    return std::nullopt;
  }
}

// The application's icon on the window; a game without one still runs.
void showIcon(platform::Video& video, const std::filesystem::path& icon) {
  try {
    platform::SvgDocument doc(icon);
    platform::SurfacePtr s = doc.rasterise(64, 64);
    video.setIcon(s.get());
  } catch (const std::exception&) {
    // The renderer has already said once where the game's files are missing.
  }
}

int runWindow(const game::Options& opt) {
  platform::WindowOptions wo;
  wo.fullscreen = opt.fullscreen;
  wo.width = opt.width;
  wo.height = opt.height;
  std::optional<platform::Video> window = openWindow(wo);
  if (!window) return 2;
  platform::Video& video = *window;
  const platform::AssetPaths assets = platform::findAssets();
  platform::Renderer renderer(video.renderer(), assets.art, assets.fonts);
  showIcon(video, assets.icon);

  game::SessionOptions so;
  so.headless = false;
  so.dataDir = opt.dataDir ? *opt.dataDir : game::defaultDataDir();
  so.seed = opt.seed;
  so.adAutoReadyMs = 4000;
  game::Session session(so, std::cerr);
  // The content the preloader waits for: art and fonts rasterised, the tune made.
  const double soundBytes = double(platform::Audio::assetBytes());
  session.services().loadedShare = [&renderer, &session, soundBytes] {
    double total = double(renderer.bytesTotal()) + soundBytes;
    double done = double(renderer.bytesLoaded()) + double(session.audio().bytesMade());
    return total <= 0 ? 1.0 : done / total;
  };

  platform::Host host(video, renderer, session.runtime());
  host.onQuit = [&session] { session.save(); };
  host.onBackground = [&session] { session.save(); };
  bool loaded = false;
  while (true) {
    // Content loads in slices while the preloader runs.
    if (!loaded) loaded = renderer.loadStep(12.0);
    if (!host.frame()) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any library starts a thread: the SVG rasteriser's worker pool
  // would otherwise start one thread per core (see the README's threads).
  platform::capRasteriserThreads();
  game::Options opt;
  std::string error;
  if (!game::parseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
    std::cerr << "stolen-kisses: " << error << "\n";
    return 2;
  }
  if (opt.help) {
    std::cout << game::usage(opt.dataDir ? *opt.dataDir : game::defaultDataDir());
    return 0;
  }
  if (opt.version) {
    std::cout << "stolen-kisses " << settings::kVersion << "\n";
    return 0;
  }
  try {
    return opt.script ? runScript(opt) : runWindow(opt);
  } catch (const std::exception& e) {
    std::cerr << "stolen-kisses: " << e.what() << "\n";
    return 1;
  }
}
