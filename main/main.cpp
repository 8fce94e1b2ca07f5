// The game's entry point: the windowed game, or the scripted console with
// --script. The window runs the front end (main/front_end.h) one frame after
// another; a frame waits only in the host, for the display's refresh and for
// the rest of a 60 Hz frame, or, while nothing moves, until the next due time,
// which an event or an ending signal ends early (platform/host/host.h). The
// game's logic, drawing and input all run on this thread (the renderer's
// rasterising workers and the tune's synthesis run beside it and never touch
// the game, but for a worker that met a lost display first: it saves while
// this thread waits between frames, platform/host/process_end.h). A script's
// lines are waited for in poll(), which a signal ends.
//
// Exit statuses: 0 normal end, 1 a failed script command or a start-up
// failure, 2 a bad option, an unreadable script or no display (the message
// names --script, which needs none), 3 the display went away under the game,
// 128 + N the signal N (HUP, INT, TERM) ended it. Every end after the game
// has started saves first: the close button, Ctrl+Q and the window system's
// close through onQuit, a signal through the loop below (the handler only
// raises a flag), a lost X server through Xlib's IO error handler
// (platform/host/process_end.h).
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
#include <optional>
#include <random>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "main/bot.h"
#include "main/console.h"
#include "main/front_end.h"
#include "main/monkey.h"
#include "main/options.h"
#include "main/recorder.h"
#include "main/session.h"
#include "platform/host/process_end.h"
#include "platform/host/video.h"
#include "platform/render/svg_raster.h"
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
  game::FrontEndOptions fo = game::FrontEndOptions::forPlayer(opt);
  fo.session.dataDir = opt.dataDir ? *opt.dataDir : game::defaultDataDir();
  fo.session.openLinks = !opt.monkey;  // a monkey presses every link: none opens a browser
  // The record starts on the session before its host, whose first resize of
  // the display root is an event (the window never relaunches).
  game::RecordFile record;
  std::string recordError;
  if (opt.record)
    fo.onSession = [&](game::Session& session) {
      if (record.open(*opt.record, session, "a window session", recordError))
        record.recorder()->latchLoading();
    };
  game::FrontEnd game(video, std::move(fo), std::cerr);
  if (!recordError.empty()) {
    std::cerr << "stolen-kisses: " << recordError << "\n";
    return 2;
  }
  showIcon(video, game.assets().icon);
  platform::Host& host = game.host();

  std::optional<game::LiveMonkey> monkey;
  if (opt.monkey)
    monkey.emplace(game.session(), *opt.monkey, opt.monkeyEvents, opt.monkeyFast, std::cout,
                   std::cerr, record.recorder(),
                   [&host](bool active) {  // as the system tells the window
                     SDL_Event e{};
                     e.type = active ? SDL_APP_DIDENTERFOREGROUND : SDL_APP_WILLENTERBACKGROUND;
                     host.handle(e);
                   });

  // The autoplay bot plays through the host: the wall clock drives the game
  // (N times faster with --autoplay-speed N) and the bot acts between ticks.
  std::optional<game::Bot> bot;
  if (opt.autoplay) {
    bot.emplace(game.session(), opt.autoplaySkill, opt.autoplayPlan,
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

  const platform::SaveOnDisplayLost saveOnLost([&game] { game.save(); });
  // The loop sleeps while nothing moves: a signal must wake it. The
  // window's monkey plays between frames, so its loop never sleeps so.
  const platform::WakeOnEndSignal wake(ends);
  if (monkey) host.restWhenStill = false;
  while (game.frame() && !ends.pending()) {
    saveOnLost.endIfLost();
    // Between two frames: the loaded share the next one's steps will read.
    if (record.recorder()) record.recorder()->sample();
    if (monkey && !monkey->step()) break;
  }
  record.finish(std::cout);
  if (const int sig = ends.pending()) {
    game.save();
    return platform::statusAfterSignal(sig);
  }
  return monkey && monkey->broken() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any library starts a thread: the SVG rasteriser's worker pool
  // would otherwise start one thread per core (see "Threads" in docs/architecture.md).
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
