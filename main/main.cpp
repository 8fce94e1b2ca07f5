// The game's entry point: the windowed game, or the scripted console with
// --script. The window loop runs one frame per call of Host::frame(), with no
// blocking waits and no threads in the game.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "main/console.h"
#include "main/options.h"
#include "main/session.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/renderer.h"
#include "platform/video.h"
#include "runtime/json.h"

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

int runWindow(const game::Options& opt) {
  platform::WindowOptions wo;
  wo.fullscreen = opt.fullscreen;
  wo.width = opt.width;
  wo.height = opt.height;
  platform::Video video(wo);
  platform::Renderer renderer(video.renderer(), SK_ART_DIR, SK_FONT_DIR);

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
  game::Options opt;
  std::string error;
  if (!game::parseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
    std::cerr << "stolen-kisses: " << error << "\n";
    return 2;
  }
  if (opt.help) {
    std::cout << game::usage();
    return 0;
  }
  try {
    return opt.script ? runScript(opt) : runWindow(opt);
  } catch (const std::exception& e) {
    std::cerr << "stolen-kisses: " << e.what() << "\n";
    return 1;
  }
}
