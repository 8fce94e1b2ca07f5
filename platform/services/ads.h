// The advert client: house adverts only, no network.
//
// The banner is a 320 x 50 strip at the bottom centre of the real screen, on
// the display root above the game (outside the game's stretched canvas). An
// interstitial becomes ready some seconds after it is asked to load (or at
// once through makeReady()); showing it covers the screen with a house advert
// whose close button is the only thing that takes a press until it is closed.
//
// The house adverts show the studio's other games. Their buttons (`open_btn`
// of the banner and of the interstitial) open the studio's page of games
// through the browser's link rules, on a whole click, as the title's link
// does; with no page to open they are hidden. The banner is dimmed with the
// game while the game dims itself (its pause): it stays in place, but reads as
// part of the paused picture, and its button takes no press then.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/services/request_log.h"
#include "runtime/runtime.h"

namespace platform {

class Browser;

class Ads {
 public:
  // autoReadyMs < 0: a loading interstitial becomes ready only by makeReady().
  Ads(rt::Runtime& runtime, RequestLog& log, double autoReadyMs);
  ~Ads();
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  // The page the adverts' buttons open, through `browser` (an empty address:
  // no button). Applies to the banner shown already and to later adverts.
  void linkTo(Browser& browser, std::string url);
  void showBanner(std::string_view unit, int width, int height, std::string_view position);
  // Dims the banner (and stops its button) or brings it back.
  void dimBanner(bool dimmed);
  // Device pixels per point (a page's device pixel ratio; 1 on the desktop):
  // the banner's standard size is in points.
  void setPixelsPerPoint(double ratio);
  double pixelsPerPoint() const { return pixelsPerPoint_; }
  void loadInterstitial(std::string_view unit);
  bool isInterstitialReady() const { return ready_; }
  bool loadingInterstitial() const { return loading_; }  // asked to load, not ready yet
  void showInterstitial();
  void makeReady();  // a requested interstitial becomes ready now
  // How long a requested interstitial takes to get ready by itself, ms (< 0:
  // only by makeReady()); a change counts from the next request.
  double autoReadyMs() const { return autoReadyMs_; }
  void setAutoReadyMs(double ms) { autoReadyMs_ = ms; }
  bool showingInterstitial() const;
  // The layer on the display root that holds the banner and the overlay
  // (instance name "ads"; the overlay is "ads.interstitial" with "close_btn").
  rt::DisplayObject& layer();

 private:
  void place();
  void closeInterstitial();
  void openLink();
  void armButton(rt::DisplayObject& advert);  // binds or hides its `open_btn`

  rt::Runtime& rt_;
  RequestLog& log_;
  double autoReadyMs_;
  bool loading_ = false, ready_ = false;
  rt::TimerId readyTimer_ = 0;
  std::shared_ptr<rt::Clip> layer_;
  std::shared_ptr<rt::Clip> banner_;
  std::shared_ptr<rt::Clip> overlay_;
  int bannerWidth_ = 0, bannerHeight_ = 0;  // points
  double pixelsPerPoint_ = 1;               // screen pixels per point
  std::string bannerPosition_;
  Browser* browser_ = nullptr;  // opens the adverts' page (null: no buttons)
  std::string link_;            // the studio's page of games
  bool bannerDimmed_ = false;   // the banner shows under the game's dimming
  int shown_ = 0;  // interstitials shown, picks the next house advert
};

}  // namespace platform
