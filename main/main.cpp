// The game's entry point: the windowed game, or the scripted console with
// --script. The window loop runs one frame per call of Host::frame(), with no
// blocking waits and no threads in the game (the renderer's rasterising
// workers and the tune's synthesis run beside it and never touch the game).
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <fstream>
#include <iostream>
#include <map>

#include "main/console.h"
#include "main/options.h"
#include "main/session.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/renderer.h"
#include "platform/video.h"

namespace {

int runScript(const game::Options& opt) {
  game::SessionOptions so;
  so.headless = true;
  so.dataDir = opt.dataDir ? *opt.dataDir : game::defaultDataDir();
  so.seed = opt.seed;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (*opt.script != "-") {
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
#ifdef __GLIBC__
  // Rasters are large blocks made and dropped as screens change: a fixed
  // threshold keeps every one of them in its own mapping, given back to the
  // system when dropped (glibc otherwise raises the threshold and keeps them).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
  platform::Host host(video, renderer, session.runtime());
  // The content the preloader waits for: the art of the preloader and the
  // title (with its hidden games panel) made, and the tune. Later screens'
  // art is made as they come, or ahead while the screen before them shows.
  auto artOf = [&session](int from, int to) {
    std::vector<platform::Renderer::ArtNeed> out;
    for (const rt::ImageUse& u : session.runtime().library().imagesOf("main", from, to))
      out.push_back({u.asset, u.width, u.height});
    return out;
  };
  // (Asked for once the first frame is up, so that its own art goes first.)
  bool prefetched = false;
  const double soundBytes = double(platform::Audio::assetBytes());
  session.services().loadedShare = [&renderer, &session, &prefetched, soundBytes] {
    if (!prefetched) return 0.0;
    return (renderer.prefetchedShare() + double(session.audio().bytesMade()) / soundBytes) / 2;
  };

  host.onQuit = [&session] { session.save(); };
  host.onBackground = [&session] { session.save(); };
  // The screens a player goes to next from the title (the mode choice) and
  // from the mode choice (both level selects), made ahead.
  const std::map<int, std::pair<int, int>> next = {{3, {4, 4}}, {4, {5, 6}}};
  int shown = 0;
  while (host.frame()) {
    if (!prefetched && renderer.drawCalls() > 0) {
      renderer.prefetch(session.runtime().stage(), artOf(1, 3));
      prefetched = true;
    }
    const int frame = session.shell().currentFrame();
    if (frame == shown) continue;
    shown = frame;
    if (auto it = next.find(frame); it != next.end())
      renderer.prefetch(session.runtime().stage(), artOf(it->second.first, it->second.second));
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
