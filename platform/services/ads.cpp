// House adverts drawn with display objects on a layer of the display root, in
// screen pixels (outside the game's stretched canvas).
//
// The banner symbol is designed at 320 x 50 and the interstitial at 1280 x 810;
// both are stretched to the size asked for (the banner) or to the whole screen
// (the interstitial) and placed again whenever the screen is resized. When the
// art library has no house advert symbols, a plain panel with text stands in.
// The interstitial's first child is a transparent full-screen fill, so every
// press lands on the overlay until its close button removes it (or opens the
// page of games through its `open_btn`).
#include "platform/services/ads.h"

#include "platform/services/browser.h"
#include "runtime/display_object.h"

namespace platform {

namespace {

constexpr double kBannerDesignW = 320, kBannerDesignH = 50;
constexpr double kScreenDesignW = 1280, kScreenDesignH = 810;
// The game's pause dimming (its overlay's colour), over the banner's rounded strip.
constexpr std::uint32_t kDimColour = 0xB82A1030;
constexpr double kBannerCorner = 10;

std::shared_ptr<rt::TextField> label(std::string text, double x, double y, double w, double h,
                                     double size, std::uint32_t color) {
  auto t = std::make_shared<rt::TextField>();
  t->text = std::move(text);
  t->x = x;
  t->y = y;
  t->width = w;
  t->height = h;
  t->size = size;
  t->color = color;
  t->align = rt::Align::Center;
  return t;
}

std::shared_ptr<rt::Clip> fallbackBanner() {
  auto c = std::make_shared<rt::Clip>();
  c->addChild(std::make_shared<rt::Fill>(kBannerDesignW, kBannerDesignH, 0xFFD9466F, 10));
  auto inner = std::make_shared<rt::Fill>(kBannerDesignW - 6, kBannerDesignH - 6, 0xFFF06A8D, 8);
  inner->x = inner->y = 3;
  c->addChild(inner);
  c->addChild(label("More sweet games from our studio", 0, 13, kBannerDesignW, 26, 17,
                    0xFFFFFFFF));
  return c;
}

std::shared_ptr<rt::Clip> closeButton() {
  auto b = std::make_shared<rt::Clip>("close_btn");
  b->addChild(std::make_shared<rt::Fill>(64, 64, 0xFFD9466F, 32));
  b->addChild(label("X", 0, 14, 64, 36, 30, 0xFFFFFFFF));
  b->x = kScreenDesignW - 64 - 24;
  b->y = 24;
  b->touchTarget = true;  // as the art's close button: a finger's size around it
  return b;
}

std::shared_ptr<rt::Clip> fallbackInterstitial() {
  auto c = std::make_shared<rt::Clip>();
  c->addChild(std::make_shared<rt::Fill>(kScreenDesignW, kScreenDesignH, 0xE6301828));
  auto panel = std::make_shared<rt::Fill>(760, 440, 0xFFFFF4F7, 28);
  panel->x = (kScreenDesignW - 760) / 2;
  panel->y = (kScreenDesignH - 440) / 2;
  c->addChild(panel);
  c->addChild(label("Thanks for playing!", panel->x, panel->y + 120, 760, 60, 48, 0xFFD9466F));
  c->addChild(label("More sweet games are on their way.", panel->x, panel->y + 220, 760, 40, 28,
                    0xFF5A3A48));
  c->addChild(closeButton());
  return c;
}

}  // namespace

Ads::Ads(rt::Runtime& runtime, RequestLog& log, double autoReadyMs)
    : rt_(runtime), log_(log), autoReadyMs_(autoReadyMs) {
  layer_ = std::make_shared<rt::Clip>("ads");
  rt_.stage().addChild(layer_);
  rt_.stage().on(rt::EventType::Resize, rt::Handler(this, &Ads::place));
}

Ads::~Ads() {
  rt_.stage().off(rt::EventType::Resize, rt::Handler(this, &Ads::place));
  rt_.clock().cancel(readyTimer_);
  layer_->removeFromParent();
}

rt::DisplayObject& Ads::layer() { return *layer_; }

void Ads::showBanner(std::string_view unit, int width, int height, std::string_view position) {
  log_.add({"banner",
            {{"unit", std::string(unit)},
             {"width", static_cast<double>(width)},
             {"height", static_cast<double>(height)},
             {"position", std::string(position)}}});
  if (banner_) banner_->removeFromParent();
  banner_ = rt_.create("HouseBanner");
  if (!banner_) banner_ = fallbackBanner();
  banner_->name = "banner";
  bannerWidth_ = width;
  bannerHeight_ = height;
  bannerPosition_ = std::string(position);
  layer_->addChildAt(banner_, 0);  // behind an interstitial (its art is made here)
  // In front of the banner's art: the dimming, shown while the game is paused.
  auto dim = std::make_shared<rt::Fill>(kBannerDesignW, kBannerDesignH, kDimColour, kBannerCorner);
  dim->name = "dim";
  banner_->addChild(dim);
  armButton(*banner_);
  dimBanner(bannerDimmed_);
  place();
}

void Ads::place() {
  const rt::Stage& stage = rt_.stage();
  if (banner_) {
    // The standard size is in the device's points, not its pixels.
    const double w = bannerWidth_ * pixelsPerPoint_, h = bannerHeight_ * pixelsPerPoint_;
    banner_->scaleX = w / kBannerDesignW;
    banner_->scaleY = h / kBannerDesignH;
    banner_->x = (stage.fullScreenWidth - w) / 2.0;
    banner_->y = bannerPosition_ == "top-center" ? 0.0 : double(stage.fullScreenHeight) - h;
  }
  if (overlay_) {
    overlay_->x = overlay_->y = 0;
    overlay_->scaleX = stage.fullScreenWidth / kScreenDesignW;
    overlay_->scaleY = stage.fullScreenHeight / kScreenDesignH;
  }
}

void Ads::linkTo(Browser& browser, std::string url) {
  browser_ = &browser;
  link_ = std::move(url);
  if (banner_) armButton(*banner_);
  if (overlay_) armButton(*overlay_);
}

void Ads::armButton(rt::DisplayObject& advert) {
  rt::DisplayObject* b = advert.child("open_btn");
  if (!b) return;
  const bool linked = browser_ && !link_.empty();
  b->visible = linked;
  b->buttonMode = linked;
  if (linked) b->on(rt::EventType::Click, rt::Handler(this, &Ads::openLink));
}

void Ads::openLink() {
  if (browser_ && !link_.empty()) browser_->open(link_);
}

void Ads::dimBanner(bool dimmed) {
  bannerDimmed_ = dimmed;
  if (!banner_) return;
  if (rt::DisplayObject* d = banner_->child("dim")) d->visible = dimmed;
  // The dimming is in front of the button, so no press reaches it; nor may a hover look.
  if (rt::DisplayObject* b = banner_->child("open_btn"))
    b->buttonMode = !dimmed && browser_ && !link_.empty();
}

void Ads::setPixelsPerPoint(double ratio) {
  if (!(ratio > 0) || ratio == pixelsPerPoint_) return;
  pixelsPerPoint_ = ratio;
  place();
}

void Ads::loadInterstitial(std::string_view unit) {
  log_.add({"interstitial-load", {{"unit", std::string(unit)}}});
  if (ready_ || loading_) return;
  loading_ = true;
  if (autoReadyMs_ >= 0) {
    readyTimer_ = rt_.clock().delay(autoReadyMs_, [this] {
      readyTimer_ = 0;
      makeReady();
    });
  }
}

void Ads::makeReady() {
  if (!loading_) return;
  rt_.clock().cancel(readyTimer_);
  readyTimer_ = 0;
  loading_ = false;
  ready_ = true;
}

void Ads::showInterstitial() {
  log_.add({"interstitial-show", {}});
  if (!ready_) return;
  ready_ = loading_ = false;
  closeInterstitial();

  auto o = rt_.create("HouseInterstitial");
  if (!o) o = fallbackInterstitial();
  o->name = "interstitial";
  layer_->addChild(o);  // front-most: above the banner
  o->gotoAndStop(shown_ % o->totalFrames() + 1);
  ++shown_;
  // Behind all content: takes every press that misses the close button. Added
  // after the frame is shown, so timeline content cannot go behind it.
  o->addChildAt(std::make_shared<rt::Fill>(kScreenDesignW, kScreenDesignH, 0x00000000), 0);
  auto* btn = dynamic_cast<rt::Clip*>(o->child("close_btn"));
  if (!btn) btn = static_cast<rt::Clip*>(&o->addChild(closeButton()));
  btn->buttonMode = true;
  btn->on(rt::EventType::Press, rt::Handler(this, &Ads::closeInterstitial));
  armButton(*o);
  overlay_ = o;
  place();
}

bool Ads::showingInterstitial() const { return overlay_ != nullptr; }

void Ads::closeInterstitial() {
  if (!overlay_) return;
  // Safe inside the close button's own press: the dispatch keeps the chain alive.
  overlay_->removeFromParent();
  overlay_.reset();
}

}  // namespace platform
