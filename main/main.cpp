// The game's entry point: the windowed game, or the scripted console with
// --script. The window loop runs one frame per call of Host::frame(), with no
// blocking waits; the game's logic, drawing and input all run on this thread
// (the renderer's rasterising workers and the tune's synthesis run beside it
// and never touch the game).
//
// Exit statuses: 0 normal end, 1 a failed script command or a start-up
// failure, 2 a bad option, an unreadable script or no display (the message
// names --script, which needs none), 3 the display went away under the game,
// 128 + N the signal N (HUP, INT, TERM) ended it. Every end after the game
// has started saves first: the close button, Ctrl+Q and the window system's
// close through onQuit, a signal through the loop below (the handler only
// raises a flag), a lost X server through Xlib's IO error handler
// (platform/process_end.h).
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "main/bot.h"
#include "main/console.h"
#include "main/monkey.h"
#include "main/options.h"
#include "main/recorder.h"
#include "main/session.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/process_end.h"
#include "platform/renderer.h"
#include "platform/svg_raster.h"
#include "platform/video.h"
#include "runtime/json.h"
#include "settings.h"

namespace {

// The script's lines from a file descriptor, handed to the console one line
// at a time, that end (as the end of the file would) once a signal has asked
// the game to end: before the next line, or while the script waits for it
// (a pipe or a terminal may keep it waiting for ever).
class ScriptInput : public std::streambuf {
 public:
  ScriptInput(int fd, const platform::EndSignals& ends) : fd_(fd), ends_(ends) {}

 protected:
  int_type underflow() override {
    if (ends_.pending()) return traits_type::eof();
    if (rest_ == end_ && !fill()) return traits_type::eof();
    const void* nl = std::memchr(rest_, '\n', std::size_t(end_ - rest_));
    char* stop = nl ? static_cast<char*>(const_cast<void*>(nl)) + 1 : end_;
    setg(rest_, rest_, stop);
    rest_ = stop;
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Waits for input or a signal; false at the end of the input or on a signal.
  // A read error throws, which the stream turns into its bad state.
  bool fill() {
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {ends_.wakeFd(), POLLIN, 0}};
      if (::poll(fds, ends_.wakeFd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
        throw std::runtime_error(std::strerror(errno));
      if (ends_.pending()) return false;
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) throw std::runtime_error(std::strerror(errno));
      if (n == 0) return false;
      rest_ = buffer_;
      end_ = buffer_ + n;
      return true;
    }
  }

  int fd_;
  const platform::EndSignals& ends_;
  char buffer_[4096];
  char* rest_ = buffer_;  // the lines read and not handed out yet: [rest_, end_)
  char* end_ = buffer_;
};

int runScript(const game::Options& opt, const platform::EndSignals& ends) {
  game::SessionOptions so;
  so.headless = true;
  so.dataDir = opt.dataDir ? *opt.dataDir : game::defaultDataDir();
  so.seed = opt.seed;
  int fd = STDIN_FILENO;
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
    // Not blocking: a named pipe with no writer yet is waited for in poll(),
    // where a signal can end the wait.
    fd = ::open(opt.script->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      std::cerr << "stolen-kisses: cannot read script " << *opt.script << "\n";
      return 2;
    }
  }
  ScriptInput buffer(fd, ends);
  std::istream in(&buffer);
  int status = 0;
  {
    game::Console console(so, std::cout, std::cerr);
    game::RecordFile record;
    std::string why;
    if (opt.record &&
        !record.open(*opt.record, console.session(), "the script " + *opt.script, why)) {
      std::cerr << "stolen-kisses: " << why << "\n";
      if (fd != STDIN_FILENO) ::close(fd);
      return 2;
    }
    console.setRecorder(record.recorder());
    status = console.run(in);
    console.setRecorder(nullptr);
    record.finish(std::cout);
  }  // the session saves as it closes
  if (fd != STDIN_FILENO) ::close(fd);
  if (const int sig = ends.pending()) return platform::statusAfterSignal(sig);
  return status;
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

int runWindow(const game::Options& opt, const platform::EndSignals& ends) {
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
  so.openLinks = !opt.monkey;  // a monkey presses every link: none opens a browser
  game::Session session(so, std::cerr);
  // (Before the host, whose first resize of the display root is an event.)
  game::RecordFile record;
  std::string why;
  if (opt.record && !record.open(*opt.record, session, "a window session", why)) {
    std::cerr << "stolen-kisses: " << why << "\n";
    return 2;
  }
  platform::Host host(video, renderer, session.runtime());
  // The content the preloader waits for: the art of the preloader and the
  // title (with its hidden games panel) made, and the tune. Later screens'
  // art is made as they come, or ahead while the screen before them shows.
  auto artOf = [&session](const std::string& symbol, int from, int to) {
    std::vector<platform::Renderer::ArtNeed> out;
    for (const rt::ImageUse& u : session.runtime().library().imagesOf(symbol, from, to))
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

  if (record.recorder()) record.recorder()->latchLoading();
  std::optional<game::LiveMonkey> monkey;
  if (opt.monkey)
    monkey.emplace(session, *opt.monkey, opt.monkeyEvents, opt.monkeyFast, std::cout, std::cerr,
                   record.recorder(),
                   [&host](bool active) {  // as the system tells the window
                     SDL_Event e{};
                     e.type = active ? SDL_APP_DIDENTERFOREGROUND : SDL_APP_WILLENTERBACKGROUND;
                     host.handle(e);
                   });

  // The autoplay bot plays through the host: the wall clock drives the game
  // (N times faster with --autoplay-speed N) and the bot acts between ticks.
  std::optional<game::Bot> bot;
  if (opt.autoplay) {
    bot.emplace(session, opt.autoplaySkill, opt.autoplayPlan,
                opt.seed ? *opt.seed : std::random_device{}());
    host.speed = opt.autoplaySpeed;
    host.betweenTicks = [&bot, said = false]() mutable {
      bot->step();
      if (bot->done() && !said) {
        said = true;
        std::cerr << "stolen-kisses: autoplay: " << bot->stopped() << "\n";
      }
    };
    // A climb never ends: its records are not kept.
    bot->onLevelEntered = [&bot](int) { bot->takeAttempts(); };
  }

  host.onQuit = [&session] { session.save(); };
  host.onBackground = [&session] { session.save(); };
  const platform::SaveOnDisplayLost saveOnLost([&session] { session.save(); });
  // The screens a player goes to next, made ahead: from the title the mode
  // choice, from the mode choice both level selects. (Not a level from its
  // select screen: a level's art would take the select screen over the
  // memory budget.)
  const std::map<int, std::pair<int, int>> next = {{3, {4, 4}}, {4, {5, 6}}};
  int shown = 0;
  while (host.frame() && !ends.pending()) {
    saveOnLost.endIfLost();
    // Between two frames: the loaded share the next one's steps will read.
    if (record.recorder()) record.recorder()->sample();
    if (monkey && !monkey->step()) break;
    if (!prefetched && renderer.drawCalls() > 0) {
      renderer.prefetch(session.runtime().stage(), artOf("main", 1, 3));
      prefetched = true;
    }
    const int frame = session.shell().currentFrame();
    if (frame == shown) continue;
    shown = frame;
    if (auto it = next.find(frame); it != next.end())
      renderer.prefetch(session.runtime().stage(),
                        artOf("main", it->second.first, it->second.second));
  }
  record.finish(std::cout);
  if (const int sig = ends.pending()) {
    session.save();
    return platform::statusAfterSignal(sig);
  }
  return monkey && monkey->broken() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any library starts a thread: the SVG rasteriser's worker pool
  // would otherwise start one thread per core (see the README's threads).
  platform::capRasteriserThreads();
  // First, so that no end asked for from now on is lost.
  const platform::EndSignals ends;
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
    return opt.script ? runScript(opt, ends) : runWindow(opt, ends);
  } catch (const std::exception& e) {
    std::cerr << "stolen-kisses: " << e.what() << "\n";
    return 1;
  }
}
