// The game in a web page: the same front end as the desktop window
// (main/front_end.h), on the page's canvas, one frame per animation frame (the
// browser's loop calls Page::frame; nothing here blocks or starts a thread).
//
// Start-up: the page has the art and fonts in its file system; the browser
// decodes the pictures, then the renderer rasterises the first screens' art
// and takes it in as textures a few milliseconds a frame while the preloader
// shows the share done, then the tune is made. Nothing is drawn before the
// pictures are decoded (the page shows its own splash) or while the viewport
// is portrait (the page shows "turn your phone"). While the game cannot be seen
// (portrait, a hidden tab) its clock stands.
//
// The page's script reaches the game through these functions: sk_console
// (console lines in, their JSON lines out), sk_hold_clock (stop or restart the
// wall clock, so a script alone moves time, as in the headless console),
// sk_page_stats (frame costs and memory), sk_record (the session's record so
// far, when the page was opened with ?record=1: a script that replays it
// headless), sk_page_visible and sk_page_leaving (platform/web/web_page.cpp:
// the tab hidden or shown, the page about to be left).
#include <emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "main/console.h"
#include "main/front_end.h"
#include "main/options.h"
#include "main/recorder.h"
#include "main/session.h"
#include "platform/web/web_page.h"

namespace {

// Texture memory the page keeps, bytes (a scene at a 3x phone needs about a third).
constexpr std::size_t kTextureBudget = std::size_t(128) << 20;

class Page {
 public:
  explicit Page(const game::Options& opt) {
    game::FrontEndOptions o = game::FrontEndOptions::forPlayer(opt);
    // A phone's WebGL has far less texture memory than a desktop: rasters
    // least recently drawn go first past this (made again when next drawn).
    o.textureBudget = kTextureBudget;
    // A page held from the start is driven by console scripts alone, which
    // then play as in the headless console (interstitials ready when told).
    if (platform::web::clockHeldFromStart()) {
      o.maxStepMs = 0;
      o.session.adAutoReadyMs = -1;
    }
    // The first screens' art once the pictures are decoded; every other
    // raster as it is first drawn (there are no worker threads to make art ahead).
    o.firstArt = game::FrontEndOptions::FirstArt::WhenAsked;
    o.makeAhead = false;
    // The content the preloader waits for: pictures decoded, then the art
    // rasterised and the tune.
    o.loadedShare = [](double content) {
      return 0.2 * platform::web::picturesShare() + 0.8 * content;
    };
    // A page keeps its record in memory and hands it out (sk_record).
    if (opt.record) recorder_ = std::make_unique<game::Recorder>(recordText_);
    o.onSession = [this](game::Session& session) {
      session.ads().setPixelsPerPoint(display_.pixelRatio());
      // (Before the host, whose first resize of the display root is an event.)
      if (recorder_) recorder_->follow(session, "a page session");
      // A relaunch finds the art in already: the new session's tune is made at
      // once, so that its preloader sees everything loaded, as it would headless.
      tuneMade_ = artLoaded_;
      if (tuneMade_) session.audio().finishTune();
    };
    game_ = std::make_unique<game::FrontEnd>(display_, std::move(o), std::cerr);
    makeConsole();
    platform::web::decodePictures(game_->assets().art.string());
    platform::web::watchLifecycle([this](bool visible) {
      // A hidden page gets no frames: the clock is held from here, so that
      // the first frame after it counts nothing of the time away.
      if (!visible) game_->host().holdClock(true);
      SDL_Event e{};
      e.type = visible ? SDL_APP_DIDENTERFOREGROUND : SDL_APP_WILLENTERBACKGROUND;
      game_->host().handle(e);
    }, [this] {
      // About to be left: saved at once, as the page may not see another
      // frame; nothing else changes, as the page may stay after all.
      game_->save();
    });
  }

  void frame() {
    if (platform::web::picturesReady()) {
      game_->askFirstArt();
      if (!artLoaded_) artLoaded_ = game_->firstArtMade();
      // The tune is made in one piece (no worker thread), once the art is in.
      if (artLoaded_ && !tuneMade_) {
        game_->session().audio().finishTune();
        tuneMade_ = true;
        platform::web::pageLoaded();
      }
      if (!shown_) {
        shown_ = true;
        platform::web::pageReady();
      }
    }
    game_->host().drawFrames = shown_ && !display_.portrait();
    // The game's clock stands while the game cannot be seen (the turn
    // picture over it, a hidden tab): its time is dropped, not made up.
    game_->host().holdClock(display_.portrait() || platform::web::pageHidden());
    display_.followViewport();
    // Before the frame's clock step: the loaded share its ticks will read.
    if (recorder_) recorder_->sample();
    const double start = emscripten_get_now();
    // A page cannot close itself: a quit (Ctrl+Q) has saved the game, which
    // then starts again as a new visit would. (The page being left is no
    // quit: platform/web/web_page.h.)
    if (!game_->frame()) restart();
    frameMs_[frames_++ % frameMs_.size()] = float(emscripten_get_now() - start);
  }

  // The last frames' cost (events, game logic and drawing) and the heap, as JSON.
  std::string stats() const {
    const std::size_t n = std::min<std::size_t>(frames_, frameMs_.size());
    std::vector<float> ms(frameMs_.begin(), frameMs_.begin() + std::ptrdiff_t(n));
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return n ? double(ms[std::min(n - 1, std::size_t(q * double(n)))]) : 0.0; };
    const struct mallinfo m = mallinfo();
    std::ostringstream o;
    o << "{\"frames\":" << n << ",\"medianMs\":" << at(0.5) << ",\"p99Ms\":" << at(0.99)
      << ",\"maxMs\":" << (n ? double(ms[n - 1]) : 0.0)
      << ",\"heapBytes\":" << emscripten_get_heap_size() << ",\"usedBytes\":" << m.uordblks
      << ",\"textureBytes\":" << game_->renderer().textureBytes() << "}";
    return o.str();
  }

  // Forgets the frames measured so far.
  void resetStats() { frames_ = 0; }

  // Runs console lines against the running game; returns their output lines.
  const std::string& console(const std::string& lines) {
    out_.str("");
    std::istringstream in(lines);
    console_->lines(in);
    result_ = out_.str();
    return result_;
  }

  // The record so far, ended as it would end now (empty: not recording).
  std::string record() { return recorder_ ? recordText_.str() + recorder_->tail() : std::string(); }

  void holdClock(bool hold) { game_->setMaxStepMs(hold ? 0 : 250); }

 private:
  // A console over the running session; its `relaunch` closes the game as a
  // normal exit would and starts the next on the same storage.
  void makeConsole() {
    console_ = std::make_unique<game::Console>(game_->session(), [this]() -> game::Session& {
      return relaunch();
    }, out_, std::cerr);
    console_->setRecorder(recorder_.get());
  }

  // A new session, and a console over it.
  void restart() {
    relaunch();
    makeConsole();
  }

  // Closes the game as a normal exit would and starts the next on the same
  // storage (the record, if any, goes on in the new session).
  game::Session& relaunch() {
    if (recorder_) recorder_->relaunching();
    return game_->relaunch();
  }

  platform::web::PageDisplay display_;
  bool artLoaded_ = false;  // the first screens' art is made
  bool tuneMade_ = false;   // the running session's tune is made
  bool shown_ = false;      // the page has been told the game is ready
  std::ostringstream recordText_;  // the record, when recording
  std::unique_ptr<game::FrontEnd> game_;
  std::unique_ptr<game::Recorder> recorder_;  // null: not recording (goes before the session)
  std::ostringstream out_;
  std::unique_ptr<game::Console> console_;
  std::string result_;
  std::vector<float> frameMs_ = std::vector<float>(4096);  // ring of frame costs, ms
  std::size_t frames_ = 0;                                 // frames measured
};

Page* g_page = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* sk_console(const char* lines) {
  static const std::string none = "{\"error\":\"the game has not started\"}\n";
  return g_page ? g_page->console(lines ? lines : "").c_str() : none.c_str();
}

// The longest console line, in bytes: the page cuts longer lines to one
// character past it before handing them over (the console then refuses them).
extern "C" EMSCRIPTEN_KEEPALIVE int sk_console_line_limit() {
  return static_cast<int>(game::Console::kMaxLineBytes);
}

extern "C" EMSCRIPTEN_KEEPALIVE void sk_hold_clock(int hold) {
  if (g_page) g_page->holdClock(hold != 0);
}

// The session's record so far (?record=1), a console script; empty when not recording.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sk_record() {
  static std::string text;
  text = g_page ? g_page->record() : std::string();
  return text.c_str();
}

// Frame costs and memory, for measuring the page: reset first, then read.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sk_page_stats(int reset) {
  static std::string text;
  if (!g_page) return "{}";
  if (reset) g_page->resetStats();
  text = g_page->stats();
  return text.c_str();
}

int main(int argc, char** argv) {
  // The page's file system holds the art and fonts under one root.
  setenv(platform::kAssetsVariable, "/assets", 0);
  game::Options opt;
  std::string error;
  if (!game::parseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
    std::cerr << "stolen-kisses: " << error << "\n";
    return 2;
  }
  try {
    g_page = new Page(opt);  // lives as long as the page
  } catch (const std::exception& e) {
    std::cerr << "stolen-kisses: " << e.what() << "\n";
    return 1;
  }
  platform::web::runFrames([] { g_page->frame(); });
}
