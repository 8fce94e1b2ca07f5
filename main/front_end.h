// The game in front of a player, for the desktop window and the web page
// alike: the renderer over the display, the session, the host that runs one
// frame of the loop per call, the first screens' art that the preloader
// waits for, the preloader's share, the art made ahead of the screens a
// player goes to next (art/screens.h) and the save hooks. What differs
// between the two builds is a parameter (FrontEndOptions), never a copy: the
// desktop loops frame() on its thread with rasters made by worker threads,
// the page calls it once per animation frame and makes every raster on that
// one thread. The headless console builds a Session alone.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>

#include "main/options.h"
#include "main/session.h"
#include "platform/host/assets.h"
#include "platform/host/host.h"
#include "platform/render/renderer.h"
#include "platform/host/video.h"

namespace game {

struct FrontEndOptions {
  SessionOptions session;  // every session's (a player's: not headless)
  // The renderer's texture memory, bytes (0: four screens of the display's size).
  std::size_t textureBudget = 0;
  // The host's longest step of the clock per frame, ms (0 holds the wall
  // clock: only a console script moves time).
  double maxStepMs = 250;
  // When the first screens' art (screens::kPreloaded) is asked for.
  enum class FirstArt {
    AfterFirstPicture,  // once the first picture is up, so that its own art goes first
    WhenAsked,          // when the caller asks (askFirstArt; a page: its pictures decoded)
  } firstArt = FirstArt::AfterFirstPicture;
  // Whether the screens a player goes to next have their art made while the
  // screen before them shows (screens::Row::madeAhead). Only where rasters are
  // made on worker threads: a build without them makes each on the loop's
  // thread, where a screen's worth made ahead would hold up a frame of the
  // screen shown; such a build makes the art as it is first drawn.
  bool makeAhead = true;
  // The preloader's share of everything loaded, from the share of the content
  // the front end loads (the first screens' art and the tune, 0..1); unset:
  // that share itself. (A page counts its pictures' decoding too.)
  std::function<double(double content)> loadedShare;
  // Called with each new session before its host is made (a page gives the
  // adverts its pixels per point).
  std::function<void(Session&)> onSession;

  // A player's options from the command line: the seed, interstitials ready
  // 4 s after they are asked for (the data directory is the desktop's to set).
  static FrontEndOptions forPlayer(const Options& options);
};

class FrontEnd {
 public:
  // Finds the game's files, makes the renderer on `display` and starts the
  // first session; `diag` gets the diagnostics.
  FrontEnd(platform::Display& display, FrontEndOptions options, std::ostream& diag);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // One frame: the host's work (events, the clock, drawing), the art the
  // screens ask for, then the host's rest until the next frame (which, while
  // nothing moves, lasts until the next due time or event: platform/host/host.h).
  // False once the player has quit (the session has saved).
  bool frame();
  // Asks for the first screens' art, once for the front end's life (a
  // relaunch finds it made). The preloader's share counts nothing before.
  void askFirstArt();
  // The first screens' art has been asked for and is all made.
  bool firstArtMade() const;
  // Closes the session as a normal exit would (its store written out) and
  // starts the next on the same data, display and renderer.
  Session& relaunch();
  // Writes every score and play time and the store out (a lost display, a
  // page about to be left), the game going on as it was.
  void save() { session_->save(); }
  // The host's longest step from now on, and after every relaunch, ms.
  void setMaxStepMs(double ms);

  Session& session() { return *session_; }
  platform::Host& host() { return *host_; }
  platform::Renderer& renderer() { return renderer_; }
  const platform::AssetPaths& assets() const { return assets_; }

 private:
  void start();        // a new session and its host
  void makeArtAhead();  // the art of the screens after the one shown, when it changed
  // Before each picture (the host's beforePicture): the kept scenery of the
  // level about to show made textures, once a level and screen: the level
  // just started by a press, so that its first picture has it, or the one
  // whose button the mouse rests on.
  void unpackNextLevel();

  platform::Display& display_;
  FrontEndOptions options_;
  std::ostream& diag_;
  platform::AssetPaths assets_;
  platform::Renderer renderer_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<platform::Host> host_;
  bool firstArtAsked_ = false;  // askFirstArt has asked the renderer
  int shownFrame_ = 0;          // the shell's frame that the art ahead was last made for
  int nextLevel_ = 0;           // the level unpackNextLevel last found (0: none)
  int nextLevelFrame_ = 0;      // the shell's frame it found it on
};

}  // namespace game
