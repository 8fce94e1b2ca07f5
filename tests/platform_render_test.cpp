// Headless checks of the renderer and the host: a software renderer drawing
// into a surface (Offscreen), so pixels are exact and no display is needed.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/video.h"
#include "platform/render/packed_raster.h"
#include "platform/render/raster_workers.h"
#include "platform/render/renderer.h"
#include "platform/render/svg_raster.h"
#include "platform/render/texture_cache.h"
#include "platform/render/warn_once.h"
#include "platform/services/system.h"
#include "runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixel(SDL_Surface* s, int x, int y) {
  Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
  Uint8 r, g, b;
  SDL_GetRGB(p, s->format, &r, &g, &b);
  return {r, g, b};
}

::testing::AssertionResult near(Rgb got, Rgb want, int tol = 8) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b
                                       << ") want (" << want.r << "," << want.g << ","
                                       << want.b << ")";
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// A 20 x 20 artwork in four coloured quadrants: red | green over blue | white.
const char* kQuadrants = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<rect x="0" y="0" width="10" height="10" fill="#ff0000"/>
<rect x="10" y="0" width="10" height="10" fill="#00ff00"/>
<rect x="0" y="10" width="10" height="10" fill="#0000ff"/>
<rect x="10" y="10" width="10" height="10" fill="#ffffff"/>
</svg>)";

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sk_render_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "art");
    std::ofstream(dir / "art" / "quad.svg") << kQuadrants;
    std::ofstream(dir / "art" / "broken.svg") << "<svg this is not xml";
    off = std::make_unique<platform::Offscreen>(200, 120);
    renderer = std::make_unique<platform::Renderer>(off->renderer(), dir / "art", SK_TEST_FONT_DIR);
  }
  void TearDown() override {
    renderer.reset();
    off.reset();
    fs::remove_all(dir);
  }
  rt::Stage& stage() { return rt.stage(); }
  Rgb at(int x, int y) { return pixel(off->surface(), x, y); }
  void draw() { renderer->draw(stage()); }

  fs::path dir;
  rt::Runtime rt;
  std::unique_ptr<platform::Offscreen> off;
  std::unique_ptr<platform::Renderer> renderer;
};

// Art asked for ahead is made off the frame and counts towards the share by
// its source bytes; what could not be made counts as done; a frame that then
// draws the art at the asked size makes no raster of its own.
TEST_F(RenderTest, PrefetchedArtIsMadeAheadAndCountsTowardsTheShare) {
  EXPECT_EQ(renderer->prefetchedShare(), 1.0);  // nothing asked for
  renderer->prefetch(stage(), {{"quad", 20, 20}, {"broken", 20, 20}, {"no-such-art", 20, 20}});
  const double first = renderer->prefetchedShare();
  EXPECT_GE(first, 0.0);
  EXPECT_LE(first, 1.0);
  for (int i = 0; i < 500 && renderer->prefetchedShare() < 1.0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(renderer->prefetchedShare(), 1.0);
  const std::size_t made = renderer->textureCount();
  EXPECT_GE(made, 1u);
  auto img = std::make_shared<rt::Image>("quad", 20, 20);
  auto bad = std::make_shared<rt::Image>("broken", 20, 20);
  bad->x = 100;
  stage().addChild(img);
  stage().addChild(bad);
  draw();
  EXPECT_EQ(renderer->textureCount(), made);
  EXPECT_TRUE(near(at(5, 5), kRed));
  EXPECT_TRUE(near(at(110, 10), kBlack));
}

struct Placement {
  const char* name;
  double x, y, scaleX, scaleY, rotation;
  double parentScale, parentAlpha;
  struct Probe {
    int x, y;
    Rgb want;
  };
  std::vector<Probe> probes;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class ImagePlacementTest : public RenderTest,
                           public ::testing::WithParamInterface<Placement> {};

TEST_P(ImagePlacementTest, ArtworkLandsOnThePixels) {
  const Placement& p = GetParam();
  auto parent = std::make_shared<rt::Clip>();
  parent->scaleX = parent->scaleY = p.parentScale;
  parent->alpha = p.parentAlpha;
  auto img = std::make_shared<rt::Image>("quad", 20, 20);
  img->x = p.x;
  img->y = p.y;
  img->scaleX = p.scaleX;
  img->scaleY = p.scaleY;
  img->rotation = p.rotation;
  parent->addChild(img);
  stage().addChild(parent);
  draw();
  for (const auto& probe : p.probes)
    EXPECT_TRUE(near(at(probe.x, probe.y), probe.want)) << "at " << probe.x << "," << probe.y;
}

Rgb half(Rgb c) { return {c.r / 2, c.g / 2, c.b / 2}; }

INSTANTIATE_TEST_SUITE_P(
    Transforms, ImagePlacementTest,
    ::testing::Values(
        Placement{"plain", 10, 20, 1, 1, 0, 1, 1,
                  {{15, 25, kRed}, {25, 25, kGreen}, {15, 35, kBlue}, {25, 35, kWhite},
                   {8, 25, kBlack}, {32, 25, kBlack}, {15, 18, kBlack}, {15, 42, kBlack}}},
        Placement{"stretched", 10, 20, 3, 0.5, 0, 1, 1,
                  {{20, 22, kRed}, {50, 22, kGreen}, {20, 28, kBlue}, {50, 28, kWhite},
                   {72, 25, kBlack}, {20, 32, kBlack}}},
        // A negative scale mirrors about the origin: the art ends up left of x.
        Placement{"mirrored", 50, 20, -1, 1, 0, 1, 1,
                  {{45, 25, kRed}, {35, 25, kGreen}, {45, 35, kBlue}, {35, 35, kWhite},
                   {55, 25, kBlack}}},
        Placement{"upside down", 10, 50, 1, -1, 0, 1, 1,
                  {{15, 45, kRed}, {25, 45, kGreen}, {15, 35, kBlue}, {25, 35, kWhite},
                   {15, 55, kBlack}}},
        // Clockwise about the origin: local +x points down the screen.
        Placement{"quarter turn", 100, 50, 1, 1, 90, 1, 1,
                  {{95, 55, kRed}, {95, 65, kGreen}, {85, 55, kBlue}, {85, 65, kWhite},
                   {105, 55, kBlack}}},
        // Parent scale composes with the child's position; alpha multiplies.
        Placement{"scaled half-transparent parent", 10, 10, 1, 1, 0, 2, 0.5,
                  {{30, 30, half(kRed)}, {50, 30, half(kGreen)}, {30, 50, half(kBlue)},
                   {50, 50, half(kWhite)}, {15, 30, kBlack}, {65, 30, kBlack}}}),
    [](const auto& param) {
      std::string n = param.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(RenderTest, FillsAndInvisibleObjects) {
  struct Case {
    const char* name;
    std::uint32_t color;
    double radius;
    bool visible;
    Rgb centre, corner;
  } cases[] = {
      {"hit area", 0x00FF0000, 0, true, kBlack, kBlack},
      {"square", 0xFFFF0000, 0, true, kRed, kRed},
      {"rounded", 0xFF00FF00, 12, true, kGreen, kBlack},
      {"half alpha", 0x800000FF, 0, true, {0, 0, 128}, {0, 0, 128}},
      {"invisible", 0xFFFF0000, 0, false, kBlack, kBlack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto ch : std::vector(stage().children())) stage().removeChild(ch.get());
    auto f = std::make_shared<rt::Fill>(60, 40, c.color, c.radius);
    f->x = 20;
    f->y = 30;
    f->visible = c.visible;
    stage().addChild(f);
    draw();
    EXPECT_TRUE(near(at(50, 50), c.centre));
    EXPECT_TRUE(near(at(21, 31), c.corner));
    EXPECT_TRUE(near(at(85, 50), kBlack));  // outside
  }
}

TEST_F(RenderTest, NestedClipRectsIntersect) {
  auto outer = std::make_shared<rt::Clip>();
  outer->x = 10;
  outer->y = 10;
  outer->clipChildren = true;
  outer->clipRect = {0, 0, 30, 30};  // global 10..40
  auto inner = std::make_shared<rt::Clip>();
  inner->clipChildren = true;
  inner->clipRect = {20, 20, 60, 60};  // global 30..90, so 30..40 with the outer
  inner->addChild(std::make_shared<rt::Fill>(150, 100, 0xFFFF0000));
  outer->addChild(inner);
  auto beside = std::make_shared<rt::Fill>(150, 100, 0xFF0000FF);  // drawn after: no clip left over
  beside->x = 100;
  stage().addChild(outer);
  stage().addChild(beside);
  draw();
  EXPECT_TRUE(near(at(35, 35), kRed));
  EXPECT_TRUE(near(at(25, 25), kBlack));  // inside the outer clip only
  EXPECT_TRUE(near(at(45, 45), kBlack));  // inside the inner clip only
  EXPECT_TRUE(near(at(150, 50), kBlue));
}

TEST_F(RenderTest, GlowShowsAroundTheArtwork) {
  auto img = std::make_shared<rt::Image>("quad", 20, 20);
  img->x = 50;
  img->y = 50;
  stage().addChild(img);
  draw();
  EXPECT_TRUE(near(at(47, 60), kBlack));
  img->filters.push_back(rt::GlowFilter{0xFFFFCC33, 5, 5, 4, 2});
  draw();
  Rgb halo = at(47, 60);
  EXPECT_GT(halo.r, 100);
  EXPECT_GT(halo.g, 60);
  EXPECT_LT(halo.b, halo.g);  // golden, not white
  EXPECT_TRUE(near(at(55, 55), kRed));  // the artwork stays on top
  EXPECT_TRUE(near(at(20, 20), kBlack));
}

TEST_F(RenderTest, SavedPngIsTheFrame) {
  auto f = std::make_shared<rt::Fill>(100, 120, 0xFF00FF00);
  stage().addChild(f);
  draw();
  fs::path png = dir / "frame.png";
  ASSERT_TRUE(renderer->savePng(png));
  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 200);
  EXPECT_EQ(s->h, 120);
  EXPECT_TRUE(near(pixel(s, 50, 60), kGreen, 0));
  EXPECT_TRUE(near(pixel(s, 150, 60), kBlack, 0));
  Uint8 r, g, b, a;
  SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[0], s->format, &r, &g, &b, &a);
  EXPECT_EQ(a, 255);  // an opaque image, whatever the target's alpha holds
  SDL_FreeSurface(s);
}

TEST_F(RenderTest, TextInksItsAlignedPartOfTheBox) {
  // Columns with ink, per alignment, inside a 180 x 50 box at (10, 40).
  for (auto [align, name] : {std::pair{rt::Align::Left, "left"}, {rt::Align::Center, "centre"},
                             {rt::Align::Right, "right"}}) {
    SCOPED_TRACE(name);
    for (auto ch : std::vector(stage().children())) stage().removeChild(ch.get());
    auto t = std::make_shared<rt::TextField>();
    t->text = "Kiss";
    t->font = "Lobster";
    t->size = 24;
    t->color = 0xFFFFFFFF;
    t->outline = 0xFFFF0000;
    t->align = align;
    t->x = 10;
    t->y = 40;
    t->width = 180;
    t->height = 50;
    stage().addChild(t);
    draw();
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1, white = 0, red = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) {
        Rgb p = at(x, y);
        if (p.r + p.g + p.b < 60) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        if (near(p, kWhite, 30)) ++white;
        if (near(p, kRed, 30)) ++red;
      }
    ASSERT_GT(white, 20);  // the letters
    EXPECT_GT(red, 20);    // their outline
    EXPECT_GE(minX, 10);
    EXPECT_LE(maxX, 190);
    EXPECT_GE(minY, 40);
    EXPECT_LE(maxY, 90);
    double mid = (minX + maxX) / 2.0;
    if (align == rt::Align::Left) { EXPECT_LT(maxX, 100); }
    if (align == rt::Align::Center) { EXPECT_NEAR(mid, 100, 4); }
    if (align == rt::Align::Right) { EXPECT_GT(minX, 100); }
    EXPECT_NEAR((minY + maxY) / 2.0, 65, 8);  // vertically centred
  }
}

TEST_F(RenderTest, TouchIsOnePointerNotAlsoAMouse) {
  platform::Host host(*off, *renderer, rt);
  host.throttle = false;
  EXPECT_EQ(stage().fullScreenWidth, 200);  // the host gives the stage its real size
  EXPECT_EQ(stage().fullScreenHeight, 120);
  auto button = std::make_shared<rt::Clip>();
  button->addChild(std::make_shared<rt::Fill>(200, 120, 0x00000000));  // a hit area
  int presses = 0, releases = 0;
  button->on(rt::EventType::Press, rt::Handler(&presses, "count", [&](rt::Event&) { ++presses; }));
  button->on(rt::EventType::Release,
             rt::Handler(&releases, "count", [&](rt::Event&) { ++releases; }));
  stage().addChild(button);

  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = 1;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.5f;
  push(e);
  SDL_Event second = e;  // another finger while the first is down: no pointer of its own
  second.tfinger.fingerId = 2;
  push(second);
  SDL_Event m{};  // the mouse press SDL synthesises from the same touch
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.state = SDL_PRESSED;
  m.button.x = 50;
  m.button.y = 60;
  push(m);
  ASSERT_TRUE(host.frame());
  EXPECT_EQ(presses, 1);
  EXPECT_DOUBLE_EQ(stage().pointer().x, 50);  // normalised * drawable size
  EXPECT_DOUBLE_EQ(stage().pointer().y, 60);

  e.type = SDL_FINGERUP;
  push(e);
  m.type = SDL_MOUSEBUTTONUP;
  m.button.state = SDL_RELEASED;
  push(m);
  ASSERT_TRUE(host.frame());
  EXPECT_EQ(releases, 1);

  m.type = SDL_MOUSEBUTTONDOWN;  // a real mouse is counted
  m.button.which = 0;
  m.button.x = 150;
  push(m);
  ASSERT_TRUE(host.frame());
  EXPECT_EQ(presses, 2);
  EXPECT_DOUBLE_EQ(stage().pointer().x, 150);

  bool quitCalled = false;
  host.onQuit = [&] { quitCalled = true; };
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_FALSE(host.frame());
  EXPECT_TRUE(quitCalled);
}

}  // namespace

namespace {

// A button's look follows the pointer: larger under a mouse, smaller while
// held, back to its own size otherwise; a finger leaves no hover behind.
TEST_F(RenderTest, ButtonsLookHoveredAndHeld) {
  stage().resize(200, 120);
  auto button = std::make_shared<rt::Clip>("btn");
  button->buttonMode = true;
  button->x = 50;
  button->y = 10;
  button->addChild(std::make_shared<rt::Fill>(100, 100, 0xFFFF0000));
  stage().addChild(button);
  auto edge = [&] {  // does red reach 2 px inside the left edge / 2 px outside it?
    draw();
    return std::pair{at(52, 60).r > 128, at(48, 60).r > 128};
  };
  EXPECT_EQ(edge(), (std::pair{true, false}));  // at rest
  stage().pointerMove(100, 60);
  EXPECT_EQ(edge(), (std::pair{true, true}));  // hovered: 4 % larger about the middle
  stage().pointerDown(100, 60);
  EXPECT_EQ(edge(), (std::pair{false, false}));  // held: 6 % smaller
  stage().pointerMove(190, 115);  // slid off while down: not held any more
  EXPECT_EQ(edge(), (std::pair{true, false}));
  stage().pointerUp(190, 115);
  stage().hoverLooks = false;  // a finger
  stage().pointerMove(100, 60);
  EXPECT_EQ(edge(), (std::pair{true, false}));
  // Hit-testing is not changed by the look.
  EXPECT_EQ(stage().hitTest(51, 60), button.get());
}

}  // namespace

namespace {

TEST_F(RenderTest, ItemsOutsideTheScreenAreNotRasterisedOrDrawn) {
  auto far = std::make_shared<rt::Image>("quad", 20, 20);
  far->x = 5000;
  stage().addChild(far);
  auto rotatedAbove = std::make_shared<rt::Image>("quad", 40, 40);
  rotatedAbove->y = -300;
  rotatedAbove->rotation = 30;
  stage().addChild(rotatedAbove);
  const std::size_t before = renderer->textureCount();
  draw();
  EXPECT_EQ(renderer->textureCount(), before);
  // One that only overlaps the edge is drawn.
  far->x = 190;
  draw();
  EXPECT_EQ(renderer->textureCount(), before + 1);
  EXPECT_TRUE(near(at(195, 5), kRed));
}

}  // namespace

namespace {

// Window focus and the mobile background events reach the display root as
// activate / deactivate, each only on a change; quit and terminate end the
// loop once, after the session had its chance to save.
TEST_F(RenderTest, LifecycleEventsBecomeActivationAndQuit) {
  platform::Host host(*off, *renderer, rt);
  host.throttle = false;
  std::string seen;
  stage().on(rt::EventType::Activate, rt::Handler(&seen, "a", [&](rt::Event&) { seen += "A"; }));
  stage().on(rt::EventType::Deactivate, rt::Handler(&seen, "d", [&](rt::Event&) { seen += "D"; }));
  int saves = 0, quits = 0;
  host.onBackground = [&] { ++saves; };
  host.onQuit = [&] { ++quits; };
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  auto app = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  for (const SDL_Event& e :
       {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_LOST),
        app(SDL_APP_WILLENTERBACKGROUND), window(SDL_WINDOWEVENT_FOCUS_GAINED),
        app(SDL_APP_DIDENTERFOREGROUND), app(SDL_APP_WILLENTERBACKGROUND)})
    EXPECT_TRUE(host.handle(e));
  EXPECT_EQ(seen, "DAD");
  EXPECT_EQ(saves, 2);  // every time the app leaves the foreground
  EXPECT_FALSE(host.handle(app(SDL_APP_TERMINATING)));
  EXPECT_FALSE(host.handle(app(SDL_QUIT)));
  EXPECT_EQ(quits, 1);
}

// A held clock (a page that cannot show the game) gets no wall time: frames
// go on, events are handled, the game's time stands, and once let go it
// runs on from where it stood, without making up the time held.
TEST_F(RenderTest, AHeldClockStandsAndDropsTheTimeHeld) {
  platform::Host host(*off, *renderer, rt);
  host.throttle = false;
  int saves = 0;
  host.onBackground = [&] { ++saves; };
  auto frames = [&](int ms) {  // frames for `ms` of wall time
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(host.frame());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  frames(60);
  const rt::Time before = rt.clock().now();
  EXPECT_GT(before, 0);
  host.holdClock(true);
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;  // the lifecycle goes on as ever
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  frames(300);
  EXPECT_EQ(rt.clock().now(), before);
  EXPECT_EQ(saves, 1);
  // A hold with no frames at all (a hidden page gets none), then let go.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host.holdClock(false);
  const auto start = std::chrono::steady_clock::now();
  frames(100);
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double gameMs = rt::toMs(rt.clock().now() - before);
  EXPECT_GT(gameMs, 50);
  EXPECT_LE(gameMs, wallMs + 1);  // none of the 600 ms held
}

}  // namespace

namespace {

// Turned and mirrored artwork on the software renderer: the pixels land where
// the turn and the flip put them, and a turned or mirrored raster is made
// once, not on every frame.
TEST_F(RenderTest, TurnedArtworkLandsOnItsPixelsAndIsMadeOnce) {
  for (double turn : {30.0, 0.0})
    for (double flip : {1.0, -1.0}) {
      SCOPED_TRACE((flip < 0 ? "mirrored, turned by " : "turned by ") + std::to_string(turn));
      while (!stage().children().empty()) stage().removeChild(stage().children().front().get());
      auto img = std::make_shared<rt::Image>("quad", 40, 40);  // quadrants of 20 x 20
      img->x = 100;
      img->y = 30;
      img->rotation = turn;
      img->scaleX = flip;
      stage().addChild(img);
      draw();
      const double rad = turn * 3.14159265358979323846 / 180, c = std::cos(rad), s = std::sin(rad);
      struct Probe {
        double u, v;
        Rgb want;
      };
      for (const Probe& p : {Probe{10, 10, kRed}, Probe{30, 10, kGreen}, Probe{10, 30, kBlue},
                             Probe{30, 30, kWhite}}) {
        const double u = p.u * flip;
        const int x = int(std::lround(100 + c * u - s * p.v));
        const int y = int(std::lround(30 + s * u + c * p.v));
        EXPECT_TRUE(near(at(x, y), p.want, 12)) << p.u << "," << p.v << " at " << x << "," << y;
      }
      const std::size_t made = renderer->textureCount();
      for (int i = 0; i < 3; ++i) draw();
      EXPECT_EQ(renderer->textureCount(), made);
    }
}

// A turned raster is cut to its visible pixels: cut or not, the art lands
// where the turn puts it (a small square off the middle of a large
// transparent artwork: its centre within a fraction of a pixel).
TEST_F(RenderTest, ACutTurnedRasterLandsWhereTheTurnPutsIt) {
  std::ofstream(dir / "art" / "dot.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect x="5" y="8" width="10" height="10" fill="#ff0000"/></svg>)";
  for (double turn : {30.0, -65.0, 140.0}) {
    SCOPED_TRACE(turn);
    while (!stage().children().empty()) stage().removeChild(stage().children().front().get());
    auto img = std::make_shared<rt::Image>("dot", 40, 40);
    img->x = 100;
    img->y = 60;
    img->rotation = turn;
    stage().addChild(img);
    draw();
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < off->surface()->h; ++y)
      for (int x = 0; x < off->surface()->w; ++x) {
        const double r = at(x, y).r;
        sum += r;
        sx += r * (x + 0.5);
        sy += r * (y + 0.5);
      }
    ASSERT_GT(sum, 0);
    const double rad = turn * 3.14159265358979323846 / 180, c = std::cos(rad), s = std::sin(rad);
    EXPECT_NEAR(sx / sum, 100 + c * 10 - s * 13, 0.3);
    EXPECT_NEAR(sy / sum, 60 + s * 10 + c * 13, 0.3);
  }
}

// A turned look seen again is drawn from the raster made for it: angles
// within a half degree's rounding of each other are one look (-0.1 and 0.1
// degrees too), angles that round apart are two.
TEST_F(RenderTest, ATurnedLookSeenAgainHitsItsRaster) {
  struct Case {
    double first, second;
    bool sameLook;
  };
  for (const Case& c : {Case{12.3, 12.6, true}, Case{-0.1, 0.1, true}, Case{30, 30 + 1e-9, true},
                        Case{-7.3, -7.6, true}, Case{40.2, 40.3, false}, Case{0.2, 0.3, false}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    while (!stage().children().empty()) stage().removeChild(stage().children().front().get());
    auto img = std::make_shared<rt::Image>("quad", 40, 40);
    img->x = 100;
    img->y = 30;
    img->rotation = c.first;
    stage().addChild(img);
    draw();
    const std::size_t made = renderer->textureCount();
    img->rotation = c.second;
    draw();
    EXPECT_EQ(renderer->textureCount(), made + (c.sameLook ? 0 : 1));
    img->rotation = c.first;
    draw();
    EXPECT_EQ(renderer->textureCount(), made + (c.sameLook ? 0 : 1)) << "seen again";
  }
}

}  // namespace

namespace {

// The whole target as bytes, to compare pictures exactly.
std::vector<Uint32> picture(SDL_Surface* s) {
  std::vector<Uint32> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + s->w);
  }
  return out;
}

// A screen of the quadrant art, a label and a button, driven by the host.
class IdleTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    img = std::make_shared<rt::Image>("quad", 40, 40);
    img->x = 10;
    img->y = 10;
    stage().addChild(img);
    label = std::make_shared<rt::TextField>();
    label->text = "Hi";
    label->x = 60;
    label->y = 10;
    label->size = 20;
    label->color = 0xFFFFFFFF;
    stage().addChild(label);
    auto b = std::make_shared<rt::Clip>("btn");
    b->buttonMode = true;
    b->x = 140;
    b->y = 60;
    button = std::make_shared<rt::Fill>(40, 30, 0xFF3366CC, 6);
    b->addChild(button);
    stage().addChild(b);
    host = std::make_unique<platform::Host>(*off, *renderer, rt);
    host->throttle = false;
    // The first frames wait for the art, then one is drawn.
    for (int i = 0; i < 2000 && renderer->drawCalls() == 0; ++i) {
      host->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void TearDown() override {
    host.reset();
    RenderTest::TearDown();
  }
  // What a fresh renderer draws of the same stage, from nothing.
  std::vector<Uint32> fullDraw() {
    platform::Offscreen other(200, 120);
    platform::Renderer fresh(other.renderer(), dir / "art", SK_TEST_FONT_DIR);
    fresh.draw(stage());
    return picture(other.surface());
  }
  std::shared_ptr<rt::Image> img;
  std::shared_ptr<rt::TextField> label;
  std::shared_ptr<rt::Fill> button;
  std::unique_ptr<platform::Host> host;
};

TEST_F(IdleTest, NothingChangedNothingIsDrawn) {
  ASSERT_GT(renderer->drawCalls(), 0u);
  const auto calls = renderer->drawCalls();
  const auto shown = picture(off->surface());
  for (int i = 0; i < 30; ++i) host->frame();
  EXPECT_EQ(renderer->drawCalls(), calls);
  EXPECT_EQ(picture(off->surface()), shown);
  EXPECT_EQ(picture(off->surface()), fullDraw());
  // The pointer moving over nothing changes nothing either.
  stage().pointerMove(5, 110);
  host->frame();
  EXPECT_EQ(renderer->drawCalls(), calls);
}

// A change to a scene, named for the failure's message.
struct Change {
  const char* what;
  std::function<void()> apply;
};

TEST_F(IdleTest, EveryKindOfChangeIsDrawnAsAFullDrawWouldDrawIt) {
  const std::vector<Change> changes = {
      {"moved", [&] { img->x += 30; }},
      {"faded", [&] { img->alpha = 0.5; }},
      {"turned", [&] { img->rotation = 20; }},
      {"hidden", [&] { img->visible = false; }},
      {"new text", [&] { label->text = "Bye"; }},
      {"recoloured", [&] { button->color = 0xFFCC3333; }},
      {"hovered button",
       [&] {
         stage().hoverLooks = true;  // (a mouse, as the host sets it)
         stage().pointerMove(150, 70);
       }},
      {"window exposed", [&] { renderer->invalidate(); }},
      {"words for a mouse", [&] { label->mouseText = "Click"; }},
      {"the pointer a finger", [&] { stage().hoverLooks = false; }},
  };
  for (const Change& c : changes) {
    const auto before = renderer->drawCalls();
    c.apply();
    host->frame();
    EXPECT_GT(renderer->drawCalls(), before) << c.what;
    EXPECT_EQ(picture(off->surface()), fullDraw()) << c.what;
    const auto after = renderer->drawCalls();
    host->frame();
    EXPECT_EQ(renderer->drawCalls(), after) << c.what << ": drawn again unchanged";
  }
}

// --- art kept packed ------------------------------------------------------

// Packing keeps every pixel: flat, striped, noisy and see-through pictures,
// odd sizes, one pixel and a pitch wider than the row; flat art packs small.
// Each item keeps what it found to draw itself: a change of its look (its
// artwork, size, flip, turn, colour) or of a texture dropped under it draws
// what a fresh renderer draws, frame after frame; an item that goes frees
// its slot.
TEST_F(IdleTest, AnItemWhoseLookChangesIsDrawnAsAFreshRendererDrawsIt) {
  std::ofstream(dir / "art" / "blue.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0000ff" fill-opacity="0.5"/></svg>)";
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"another artwork", [&] { img->asset = "blue"; }},
      {"the first again", [&] { img->asset = "quad"; }},
      {"another size", [&] { img->width = 30; }},
      {"mirrored", [&] { img->scaleX = -1; }},
      {"turned", [&] { img->rotation = 30; }},
      {"turned further", [&] { img->rotation = 45; }},
      {"upright", [&] { img->rotation = 0, img->scaleX = 1; }},
      {"stretched", [&] { img->scaleY = 1.5; }},
      {"stretched and drawn again", [] {}},
      {"its textures dropped", [&] { renderer->setTextureBudget(1); }},
      {"the fill's corners", [&] { button->radius = 2; }},
      {"the fill's colour", [&] { button->color = 0xFF22AA44; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    renderer->draw(stage());
    renderer->draw(stage());  // (a raster at a drawn size comes in the second)
    EXPECT_EQ(picture(off->surface()), fullDraw());
  }
  const std::size_t slots = renderer->drawSlotsInUse();
  EXPECT_GE(slots, 3u);
  stage().removeChild(img.get());
  renderer->draw(stage());
  EXPECT_EQ(renderer->drawSlotsInUse(), slots - 1);
  EXPECT_EQ(picture(off->surface()), fullDraw());
}

// The workers keep the parsed documents of the files they drew last: more
// sizes of one file parse it once, a file changed on disk is parsed again
// and drawn as it is now, and what is kept stays under its budget, the
// least recently used going first.
TEST(RasterWorkers, KeepParsedDocumentsUnderABudget) {
  if (!platform::kWorkerThreads) GTEST_SKIP() << "a build without threads keeps none";
  const fs::path dir = fs::temp_directory_path() / ("sk_workers_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A square of `colour`, padded to about `bytes` bytes of file.
  auto write = [&](const std::string& name, const char* colour, std::size_t bytes) {
    std::ofstream(dir / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                              << "<!--" << std::string(bytes, 'x') << "-->"
                              << "<rect width=\"8\" height=\"8\" fill=\"" << colour << "\"/></svg>";
    return dir / name;
  };
  platform::RasterWorkers workers(2);
  // Draws `file` at each size; the colour of the middle of each, as 0xRRGGBB (-1: none).
  auto draw = [&](const fs::path& file, const std::vector<int>& sizes) {
    for (int w : sizes) workers.request(file.string() + "@" + std::to_string(w), file, w, w, true);
    workers.waitIdle();
    std::vector<long> colours;
    for (auto& d : workers.takeFinished()) {
      if (!d.pixels) {
        colours.push_back(-1);
        continue;
      }
      const Uint32 p = static_cast<const Uint32*>(d.pixels->pixels)[d.pixels->h / 2 * (d.pixels->pitch / 4) + d.pixels->w / 2];
      colours.push_back(long(p & 0xFFFFFF));
    }
    return colours;
  };
  const fs::path meter = write("meter.svg", "#ff0000", 100);
  EXPECT_EQ(draw(meter, {10, 11, 12, 13, 14, 15}), std::vector<long>(6, 0xFF0000));
  EXPECT_EQ(workers.parses(), 1u) << "one file at six sizes";
  write("meter.svg", "#0000ff", 200);
  EXPECT_EQ(draw(meter, {16}), std::vector<long>{0x0000FF}) << "drawn as it was";
  EXPECT_EQ(workers.parses(), 2u);
  // Broken: an error at each size, from one parse.
  std::ofstream(dir / "broken.svg") << "<svg this is not xml";
  std::size_t parses = workers.parses();
  EXPECT_EQ(draw(dir / "broken.svg", {8, 9}), std::vector<long>(2, -1));
  EXPECT_EQ(workers.parses(), parses + 1);
  // Five files of a quarter of the budget each: the two drawn longest ago go.
  const std::size_t quarter = std::size_t(platform::RasterWorkers::kKeptSourceBytes / 4);
  std::vector<fs::path> big;
  for (int i = 0; i < 5; ++i) big.push_back(write("big" + std::to_string(i) + ".svg", "#00ff00", quarter - 300));
  for (const fs::path& f : big) {
    EXPECT_EQ(draw(f, {8}), std::vector<long>{0x00FF00});
    EXPECT_LE(workers.keptSourceBytes(), platform::RasterWorkers::kKeptSourceBytes);
  }
  parses = workers.parses();
  draw(big[4], {9});
  draw(big[1], {9});
  EXPECT_EQ(workers.parses(), parses) << "the most recent ones were parsed again";
  draw(big[0], {9});
  EXPECT_EQ(workers.parses(), parses + 1) << "the least recently used was kept";
  // One larger than the budget is drawn, not kept.
  const fs::path huge = write("huge.svg", "#00ff00", std::size_t(platform::RasterWorkers::kKeptSourceBytes));
  parses = workers.parses();
  EXPECT_EQ(draw(huge, {8}), std::vector<long>{0x00FF00});
  EXPECT_EQ(draw(huge, {9}), std::vector<long>{0x00FF00});
  EXPECT_EQ(workers.parses(), parses + 2);
  fs::remove_all(dir);
}

TEST(PackedRaster, UnpacksToTheSamePixelsAndFlatArtPacksSmall) {
  struct Case {
    const char* what;
    int w, h;
    std::function<Uint32(int x, int y)> at;
    double mostBytesPerPixel;  // what the packed copy may take, bytes a pixel
  };
  std::uint32_t noise = 12345;
  const std::vector<Case> cases = {
      {"one colour", 300, 200, [](int, int) { return 0xFF3366CCu; }, 0.05},
      {"a vertical gradient", 256, 256, [](int, int y) { return 0xFF000000u | Uint32(y); }, 0.05},
      {"stripes", 99, 7, [](int x, int) { return x / 10 % 2 ? 0xFFFFFFFFu : 0x80000000u; }, 1.0},
      {"noise", 33, 17,
       [&](int, int) { return noise = noise * 1103515245u + 12345u; }, 8.0},
      {"one pixel", 1, 1, [](int, int) { return 0x12345678u; }, 8.0},
      {"see-through edges", 64, 64,
       [](int x, int y) { return (x < 4 || y < 4) ? 0x00000000u : 0xFF00FF00u; }, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(s);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        static_cast<Uint32*>(s->pixels)[std::size_t(y) * (s->pitch / 4) + x] = c.at(x, y);
    const platform::PackedRaster p = platform::PackedRaster::pack(*s);
    EXPECT_EQ(p.w(), c.w);
    EXPECT_EQ(p.h(), c.h);
    EXPECT_LE(double(p.bytes()), c.mostBytesPerPixel * c.w * c.h);
    const platform::SurfacePtr back = p.unpack();
    ASSERT_TRUE(back);
    EXPECT_EQ(picture(back.get()), picture(s.get()));
  }
  // Only ARGB8888 is packed.
  platform::SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888));
  EXPECT_EQ(platform::PackedRaster::pack(*rgb).w(), 0);
  EXPECT_FALSE(platform::PackedRaster::pack(*rgb).unpack());
}

// Art kept packed for a screen that may come takes no texture memory, and
// the frame that shows it has it at once, with the pixels of a full draw,
// however slowly rasters are made from then on.
TEST_F(RenderTest, ArtKeptPackedShowsAtOnceAndTakesNoTextures) {
  auto a = std::make_shared<rt::Image>("quad", 80, 60);
  a->x = 20;
  a->y = 10;
  stage().addChild(std::make_shared<rt::Image>("quad", 20, 20));
  draw();
  const std::size_t textures = renderer->textureBytes();
  renderer->keepPacked(stage(), {{"quad", 80, 60}});
  for (int i = 0; i < 2000 && renderer->rastersPending() > 0; ++i) {
    renderer->update(stage());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(renderer->rastersPending(), 0u);
  EXPECT_GT(renderer->packedBytes(), 0u);
  EXPECT_LT(renderer->packedBytes(), std::size_t(80 * 60 * 4 / 4));
  EXPECT_EQ(renderer->textureBytes(), textures) << "kept as a texture";

  renderer->setRasterDelay(5000);
  stage().addChild(a);
  EXPECT_EQ(renderer->update(stage()), platform::Renderer::Frame::Drawn);
  EXPECT_EQ(picture(off->surface()), [&] {
    platform::Offscreen other(200, 120);
    platform::Renderer fresh(other.renderer(), dir / "art", SK_TEST_FONT_DIR);
    fresh.draw(stage());
    return picture(other.surface());
  }());
  // Made ahead of its frame: a texture at once, none asked of the workers.
  a->visible = false;
  renderer->update(stage());
  renderer->setRasterDelay(0);  // (before the job: a worker may take it at once)
  renderer->keepPacked(stage(), {{"quad", 40, 100}});
  for (int i = 0; i < 2000 && renderer->rastersPending() > 0; ++i) {
    renderer->update(stage());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::size_t before = renderer->textureBytes();
  renderer->unpackNow(stage(), {{"quad", 40, 100}});
  EXPECT_EQ(renderer->textureBytes(), before + 40 * 100 * 4);
  EXPECT_EQ(renderer->rastersPending(), 0u);
}

// --- the loop's rest ------------------------------------------------------

// The plan: a 60 Hz frame while anything may change the picture, else until
// the next due time (whole ms, rounded up), else until an event.
TEST(HostRest, ThePlanFollowsThePictureTheMotionTheArtAndTheNextDueTime) {
  using K = platform::RestPlan::Kind;
  const rt::Time now = rt::fromMs(1000);
  struct Case {
    const char* what;
    bool settled, animating, rasters;
    rt::Time next;
    K kind;
    int ms;
  };
  const std::vector<Case> cases = {
      {"nothing due", true, false, false, rt::kMaxTime, K::NextEvent, 0},
      {"a timer in 2 s", true, false, false, now + rt::fromMs(2000), K::Until, 2000},
      {"a timer in 40.01 ms, rounded up", true, false, false, now + rt::fromMs(40) + 1, K::Until, 41},
      {"a timer within the frame", true, false, false, now + rt::fromMs(10), K::Frame, 0},
      {"a timer overdue", true, false, false, now - 5, K::Frame, 0},
      {"something moves", true, true, false, rt::kMaxTime, K::Frame, 0},
      {"art on its way", true, false, true, rt::kMaxTime, K::Frame, 0},
      {"the picture not settled", false, false, false, rt::kMaxTime, K::Frame, 0},
      {"a timer beyond an int of ms", true, false, false, now + rt::fromMs(3e9), K::NextEvent, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::RestPlan p = platform::restPlan(c.settled, c.animating, c.rasters, now, c.next);
    EXPECT_EQ(p.kind, c.kind);
    if (c.kind == K::Until) {
      EXPECT_EQ(p.ms, c.ms);
    }
  }
}

// The host that sleeps while nothing moves: few frames, the timer on time,
// and the clock credited the whole sleep (past the longest step), so it has
// ticked as often as the wall clock says; an event ends a sleep that nothing
// due would end.
TEST_F(IdleTest, TheLoopSleepsUntilTheNextDueTimeAndTheClockKeepsEveryTick) {
  using Clock = std::chrono::steady_clock;
  auto msSince = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  host->throttle = true;
  host->restWhenStill = true;
  host->maxStepMs = 100;  // well under the sleep: the sleep must count in full
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(host->work());  // settled (a rest now could last for ever)
  const rt::Time t0 = rt.clock().now();
  const std::int64_t ticks0 = rt.clock().ticks();
  bool fired = false;
  rt.clock().delay(600, [&] { fired = true; });
  const auto start = Clock::now();
  int frames = 0;
  for (; !fired && msSince(start) < 5000; ++frames) {
    host->rest();
    ASSERT_TRUE(host->work());
  }
  const double wall = msSince(start);
  ASSERT_TRUE(fired);
  EXPECT_GE(wall, 590);
  EXPECT_LT(wall, 600 + 400) << "the timer came late";
  EXPECT_LE(frames, 4) << "the loop polled instead of sleeping";
  const double gameMs = rt::toMs(rt.clock().now() - t0);
  EXPECT_GE(gameMs, 600);
  EXPECT_NEAR(gameMs, wall, 50);
  EXPECT_EQ(rt.clock().ticks() - ticks0, rt.clock().now() / rt::kUnitsPerTick - t0 / rt::kUnitsPerTick);

  // Nothing due: only an event ends the sleep, and the time slept is kept.
  ASSERT_EQ(rt.nextChangeAt(), rt::kMaxTime);
  const auto slept = Clock::now();
  const rt::Time t1 = rt.clock().now();
  std::thread poke([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  });
  int rests = 0;
  for (; msSince(slept) < 250 && rests < 5; ++rests) {
    host->rest();
    ASSERT_TRUE(host->work());
  }
  const double sleptMs = msSince(slept);
  poke.join();
  EXPECT_GE(sleptMs, 250) << "the loop polled instead of sleeping";
  EXPECT_LE(rests, 3);
  EXPECT_NEAR(rt::toMs(rt.clock().now() - t1), msSince(slept), 50);
}

// A text with words of its own for a mouse shows them while the pointer is a
// mouse and its usual words while it is a finger; a text without them shows
// its words for both.
TEST_F(RenderTest, TextSaysItsMouseWordsOnlyWhileThePointerIsAMouse) {
  auto shown = [&](const std::string& text, const std::string& mouseText, bool mouse) {
    for (auto ch : std::vector(stage().children())) stage().removeChild(ch.get());
    auto t = std::make_shared<rt::TextField>();
    t->text = text;
    t->mouseText = mouseText;
    t->size = 24;
    t->color = 0xFFFFFFFF;
    t->x = 10;
    t->y = 30;
    t->width = 180;
    t->height = 50;
    stage().addChild(t);
    stage().hoverLooks = mouse;
    draw();
    return picture(off->surface());
  };
  ASSERT_NE(shown("Tap to play", "", true), shown("Click to play", "", true));
  EXPECT_EQ(shown("Tap to play", "Click to play", true), shown("Click to play", "", true));
  EXPECT_EQ(shown("Tap to play", "Click to play", false), shown("Tap to play", "", false));
  EXPECT_EQ(shown("Tap to play", "", true), shown("Tap to play", "", false));
}

// A new screen's art is made off the frame: until all of it is there the
// previous picture stays, never a half-drawn one; a zoom of art already made
// does not wait (another size stands in, then the sharp one is drawn).
TEST_F(RenderTest, ANewScreenWaitsForItsArtAndIsNeverShownHalfMade) {
  std::ofstream(dir / "art" / "blue.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0000ff"/></svg>)";
  auto a = std::make_shared<rt::Image>("quad", 20, 20);
  stage().addChild(a);
  auto until = [&](platform::Renderer::Frame want) {
    for (int i = 0; i < 2000; ++i) {
      if (renderer->update(stage()) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(until(platform::Renderer::Frame::Drawn));
  const auto first = picture(off->surface());
  EXPECT_TRUE(near(at(5, 5), kRed));

  stage().removeChild(a.get());
  auto b = std::make_shared<rt::Image>("blue", 20, 20);
  auto c = std::make_shared<rt::Image>("quad", 20, 20);
  c->x = 100;
  stage().addChild(b);
  stage().addChild(c);
  EXPECT_EQ(renderer->update(stage()), platform::Renderer::Frame::Waiting);
  EXPECT_EQ(picture(off->surface()), first);
  ASSERT_TRUE(until(platform::Renderer::Frame::Drawn));
  EXPECT_TRUE(near(at(5, 5), kBlue));
  EXPECT_TRUE(near(at(105, 5), kRed));

  c->scaleX = c->scaleY = 2;  // drawn at 40 x 40: a raster of its own is asked for
  EXPECT_EQ(renderer->update(stage()), platform::Renderer::Frame::Drawn);
  EXPECT_TRUE(near(at(105, 5), kRed));
  EXPECT_TRUE(near(at(135, 35), kWhite));
  const std::size_t standIn = renderer->textureCount();
  ASSERT_TRUE(until(platform::Renderer::Frame::Drawn));  // the sharp raster
  EXPECT_EQ(renderer->textureCount(), standIn + 1);
  EXPECT_TRUE(near(at(135, 35), kWhite));
}

// The loop's frames ask ahead for the art of an item waiting out of view (a
// panel above the screen), and never wait for it: when the item comes in, its
// art is there and it is drawn at once.
TEST_F(RenderTest, ArtOfAnItemWaitingOutOfViewIsMadeAheadAndNotWaitedFor) {
  std::ofstream(dir / "art" / "blue.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0000ff"/></svg>)";
  stage().addChild(std::make_shared<rt::Image>("quad", 20, 20));
  auto drawn = [&] {
    for (int i = 0; i < 2000; ++i) {
      if (renderer->update(stage()) == platform::Renderer::Frame::Drawn) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(drawn());
  auto panel = std::make_shared<rt::Image>("blue", 60, 60);
  panel->x = 100;
  panel->y = -200;
  stage().addChild(panel);
  renderer->setRasterDelay(200);  // slow art: the frames must not wait for it
  EXPECT_EQ(renderer->update(stage()), platform::Renderer::Frame::Unchanged);
  EXPECT_EQ(renderer->rastersPending(), 1u);
  for (int i = 0; i < 2000 && renderer->rastersPending() > 0; ++i) {
    EXPECT_NE(renderer->update(stage()), platform::Renderer::Frame::Waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(renderer->rastersPending(), 0u);
  panel->y = 40;
  EXPECT_EQ(renderer->update(stage()), platform::Renderer::Frame::Drawn);
  EXPECT_TRUE(near(at(130, 70), kBlue));
}

// Text and other textures made on the drawing thread are made a few
// milliseconds' worth per frame: a screen of many labels waits a frame or
// more (the old picture stays) and then shows whole, as a full draw shows it.
TEST_F(RenderTest, AScreenOfManyLabelsIsMadeOverSeveralFramesAndShownWhole) {
  for (int i = 0; i < 400; ++i) {
    auto t = std::make_shared<rt::TextField>();
    t->text = "label " + std::to_string(i);
    t->size = 10 + i % 7;
    t->x = (i % 8) * 25;
    t->y = (i / 8) * 2;
    t->color = 0xFFFFFFFF;
    stage().addChild(t);
  }
  int waited = 0;
  platform::Renderer::Frame f = platform::Renderer::Frame::Waiting;
  for (int i = 0; i < 2000 && f != platform::Renderer::Frame::Drawn; ++i)
    if ((f = renderer->update(stage())) == platform::Renderer::Frame::Waiting) ++waited;
  ASSERT_EQ(f, platform::Renderer::Frame::Drawn);
  EXPECT_GT(waited, 0);
  const auto shown = picture(off->surface());
  platform::Offscreen other(200, 120);
  platform::Renderer fresh(other.renderer(), dir / "art", SK_TEST_FONT_DIR);
  fresh.draw(stage());
  EXPECT_EQ(shown, picture(other.surface()));
}

// Over its budget the cache drops what the frame does not show, least
// recently drawn first, and a screen that comes back is made again with the
// same pixels.
TEST_F(RenderTest, TheCacheDropsScreensOverBudgetAndMakesThemAgainAlike) {
  std::ofstream(dir / "art" / "blue.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0000ff" fill-opacity="0.5"/></svg>)";
  const std::size_t one = 100 * 100 * 4;
  renderer->setTextureBudget(one + one / 2);
  auto show = [&](const char* asset) {
    while (!stage().children().empty()) stage().removeChild(stage().children().front().get());
    auto img = std::make_shared<rt::Image>(asset, 100, 100);
    img->x = 30;
    stage().addChild(img);
    draw();
    return picture(off->surface());
  };
  const auto quad = show("quad");
  EXPECT_EQ(renderer->textureBytes(), one);
  const auto blue = show("blue");
  EXPECT_NE(blue, quad);
  EXPECT_EQ(renderer->textureCount(), 1u);  // the quad's raster was dropped
  EXPECT_LE(renderer->textureBytes(), one + one / 2);
  EXPECT_EQ(show("quad"), quad);
  EXPECT_EQ(show("blue"), blue);
  // What one frame shows is kept, budget or not.
  renderer->setTextureBudget(1);
  auto second = std::make_shared<rt::Image>("quad", 100, 100);
  second->x = 60;
  stage().addChild(second);
  draw();
  EXPECT_EQ(renderer->textureCount(), 2u);
  // So is the art of an item waiting out of view, for when it comes in; once
  // gone from the screen, it is dropped.
  auto waiting = std::make_shared<rt::Image>("blue", 90, 90);
  waiting->x = 130;
  stage().addChild(waiting);
  draw();
  EXPECT_EQ(renderer->textureCount(), 3u);
  waiting->x = 5000;
  draw();
  EXPECT_EQ(renderer->textureCount(), 3u);
  stage().removeChild(waiting.get());
  draw();
  EXPECT_EQ(renderer->textureCount(), 2u);
}

}  // namespace

namespace {

// An opaque backdrop: stripes, so that a rectangle redrawn in the wrong place
// or left stale shows.
const char* kBackdrop = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120">
<rect width="200" height="120" fill="#204060"/>
<rect x="0" y="0" width="200" height="10" fill="#a08020"/>
<rect x="0" y="40" width="200" height="7" fill="#20a080"/>
<rect x="0" y="90" width="200" height="13" fill="#8020a0"/>
<rect x="37" y="0" width="11" height="120" fill="#e0e0e0"/>
<rect x="131" y="0" width="5" height="120" fill="#101010"/>
</svg>)";

// A scene drawn twice in step, by the loop's renderer (which redraws only
// where the picture changed) and by a twin that redraws every changed frame
// whole: after every frame both pictures are the same, pixel for pixel.
class DirtyTest : public RenderTest {
 protected:
  // The target's size; the picture is 200 x 120, letterboxed into another.
  void SetUp() override { setUpOn(200, 120); }
  void setUpOn(int w, int h) {
    RenderTest::SetUp();
    targetW = w, targetH = h;
    if (w != 200 || h != 120) {
      renderer.reset();
      off = target();
      renderer = std::make_unique<platform::Renderer>(off->renderer(), dir / "art", SK_TEST_FONT_DIR);
    }
    std::ofstream(dir / "art" / "backdrop.svg") << kBackdrop;
    twinOff = target();
    twin = std::make_unique<platform::Renderer>(twinOff->renderer(), dir / "art", SK_TEST_FONT_DIR);
    twin->setPartialRedraw(false);
    renderer->setPartialRedraw(true);
  }
  void TearDown() override {
    twin.reset();
    twinOff.reset();
    RenderTest::TearDown();
  }
  // A target of the test's size showing the picture as a window does.
  std::unique_ptr<platform::Offscreen> target() const {
    auto t = std::make_unique<platform::Offscreen>(targetW, targetH);
    if (targetW != 200 || targetH != 120) SDL_RenderSetLogicalSize(t->renderer(), 200, 120);
    return t;
  }
  // A fresh renderer's picture of the stage on such a target.
  std::vector<std::uint32_t> freshPicture() {
    auto other = target();
    platform::Renderer fresh(other->renderer(), dir / "art", SK_TEST_FONT_DIR);
    fresh.draw(stage());
    return picture(other->surface());
  }
  std::shared_ptr<rt::Image> quad(double x, double y, double w = 30, double h = 30) {
    auto img = std::make_shared<rt::Image>("quad", w, h);
    img->x = x;
    img->y = y;
    return img;
  }
  // Frames of the loop on both renderers until each shows all of its art
  // (a raster at a new size arrives a frame or more later, a stand-in shown
  // meanwhile); the pixels the loop's renderer redrew.
  std::uint64_t frame() {
    const std::uint64_t before = renderer->redrawnPixels();
    for (platform::Renderer* r : {renderer.get(), twin.get()}) {
      for (int i = 0; i < 2000; ++i) {
        const platform::Renderer::Frame f = r->update(stage());
        if (f == platform::Renderer::Frame::Drawn) r->present();
        if (f != platform::Renderer::Frame::Waiting && r->rastersPending() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(r->rastersPending(), 0u);
    }
    return renderer->redrawnPixels() - before;
  }
  // Where the two pictures differ first ("" when they do not).
  std::string difference() {
    const auto a = picture(off->surface()), b = picture(twinOff->surface());
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        char buf[200];
        snprintf(buf, sizeof buf, " %08x %08x fresh %08x", a[i], b[i], freshPicture()[i]);
        const auto w = std::size_t(targetW);
        return "first differs at " + std::to_string(i % w) + "," + std::to_string(i / w) + buf;
      }
    return "";
  }

  int targetW = 200, targetH = 120;
  std::unique_ptr<platform::Offscreen> twinOff;
  std::unique_ptr<platform::Renderer> twin;
};

// The same on targets that show the picture 1:1 and letterboxed: scaled up
// with bars left and right, and down with bars above and below.
struct Target {
  const char* name;
  int w, h;
};
class DirtyTargets : public DirtyTest, public testing::WithParamInterface<Target> {
 protected:
  void SetUp() override { setUpOn(GetParam().w, GetParam().h); }
};
INSTANTIATE_TEST_SUITE_P(Targets, DirtyTargets,
                         testing::Values(Target{"oneToOne", 200, 120},
                                         Target{"pillarboxedUp", 330, 150},
                                         Target{"letterboxedDown", 160, 130}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each kind of change, one after the other on one scene: the loop redraws
// a part of the picture only, and shows what a whole redraw shows.
TEST_P(DirtyTargets, EachChangeRedrawsAPartAndShowsTheWholeRedrawsPicture) {
  auto backdrop = std::make_shared<rt::Image>("backdrop", 200, 120);
  stage().addChild(backdrop);
  auto moving = quad(10, 15);
  auto turning = quad(70, 20);
  turning->rotation = 10;
  auto mirrored = quad(150, 60);
  mirrored->scaleX = -1;
  auto scaled = quad(100, 70, 20, 20);
  scaled->scaleX = scaled->scaleY = 1.5;  // drawn at 30 x 30 from a 20 x 20 raster
  auto box = std::make_shared<rt::Clip>("box");
  box->x = 20;
  box->y = 60;
  box->clipChildren = true;
  box->clipRect = {0, 0, 40, 30};
  auto inBox = quad(-10, 5);
  box->addChild(inBox);
  auto veil = std::make_shared<rt::Fill>(50, 20, 0x80FF8000);
  veil->x = 120;
  veil->y = 5;
  auto label = std::make_shared<rt::TextField>();
  label->text = "Hi";
  label->x = 60;
  label->y = 90;
  label->size = 16;
  label->color = 0xFFFFFFFF;
  for (auto o : std::vector<std::shared_ptr<rt::DisplayObject>>{moving, turning, mirrored, scaled,
                                                                 box, veil, label})
    stage().addChild(o);
  frame();
  ASSERT_EQ(difference(), "");
  std::shared_ptr<rt::Image> newcomer;

  const std::vector<Change> changes = {
      {"moved", [&] { moving->x += 7; }},
      {"moved half off the edge", [&] { moving->x = 185; }},
      {"moved back, half off the top", [&] { moving->x = 12, moving->y = -14; }},
      {"appeared", [&] { stage().addChild(newcomer = quad(90, 35, 20, 20)); }},
      {"appeared under another", [&] { stage().addChildAt(quad(75, 30), 1); }},
      {"vanished", [&] { stage().removeChild(newcomer.get()); }},
      {"hidden", [&] { moving->visible = false; }},
      {"shown again", [&] { moving->visible = true; }},
      {"turned", [&] { turning->rotation += 13; }},
      {"turned and moved", [&] { turning->rotation = -30, turning->x += 4; }},
      {"mirrored moved", [&] { mirrored->x -= 9; }},
      {"mirrored turned", [&] { mirrored->rotation = 25; }},
      {"flipped back", [&] { mirrored->scaleX = 1, mirrored->rotation = 0; }},
      {"flipped upside down", [&] { mirrored->scaleY = -1; }},
      {"scaled up", [&] { scaled->scaleX = scaled->scaleY = 1.75; }},
      {"scaled and moved", [&] { scaled->x -= 6; }},
      {"scaled and mirrored", [&] { scaled->scaleX = -1.75; }},
      {"faded", [&] { moving->alpha = 0.4; }},
      {"clipped child moved", [&] { inBox->x += 9; }},
      {"clipped child half outside its clip", [&] { inBox->y = 20; }},
      {"clip moved", [&] { box->x += 5; }},
      {"veil moved", [&] { veil->x -= 11; }},
      {"veil recoloured", [&] { veil->color = 0xC00060FF; }},
      {"text changed", [&] { label->text = "Bye"; }},
      {"brought to the front", [&] { stage().addChild(stage().removeChild(turning.get())); }},
  };
  const std::int64_t whole = 200 * 120;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    const std::uint64_t redrawn = frame();
    EXPECT_EQ(difference(), "");
    EXPECT_GT(redrawn, 0u);
    EXPECT_LT(std::int64_t(redrawn), whole / 2);
    EXPECT_EQ(frame(), 0u) << "drawn again unchanged";
  }
  // And the twin's picture is a fresh renderer's.
  EXPECT_EQ(freshPicture(), picture(off->surface()));
}

// Many items changing at once, frame after frame (a fixed random walk of
// moves, turns, flips, scales, fades, arrivals and departures): every frame
// of the loop is the whole redraw's, while it redraws far less.
TEST_P(DirtyTargets, AWalkOfRandomChangesShowsEveryFrameAsAWholeRedraw) {
  std::mt19937 rng(17);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution(lo, hi)(rng); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  stage().addChild(std::make_shared<rt::Image>("backdrop", 200, 120));
  std::vector<std::shared_ptr<rt::Image>> items;
  for (int i = 0; i < 6; ++i) {
    items.push_back(quad(uniform(0, 180), uniform(0, 100), 20, 20));
    stage().addChild(items.back());
  }
  frame();
  std::uint64_t redrawn = 0, drawnWhole = 0;
  for (int n = 0; n < 150; ++n) {
    for (auto& it : items) {
      if (!chance(0.3)) continue;
      it->x = std::clamp(it->x + uniform(-15, 15), -30.0, 220.0);
      it->y = std::clamp(it->y + uniform(-10, 10), -30.0, 140.0);
      if (chance(0.2)) it->rotation = std::round(uniform(-40, 40));
      if (chance(0.1)) it->scaleX = -it->scaleX;
      if (chance(0.1)) it->scaleY = it->scaleX = std::copysign(uniform(0.6, 1.6), it->scaleX);
      if (chance(0.1)) it->alpha = chance(0.5) ? 1.0 : uniform(0.2, 0.9);
    }
    if (chance(0.1)) {
      auto& it = items[std::size_t(uniform(0, double(items.size()) - 0.01))];
      if (it->parent())
        stage().removeChild(it.get());
      else
        stage().addChildAt(it, 1 + std::size_t(uniform(0, double(stage().children().size()) - 1)));
    }
    const std::uint64_t before = twin->redrawnPixels();
    redrawn += frame();
    drawnWhole += twin->redrawnPixels() - before;
    ASSERT_EQ(difference(), "") << "frame " << n;
  }
  EXPECT_GT(redrawn, 0u);
  EXPECT_LT(redrawn, drawnWhole / 2);
}

}  // namespace

namespace {

// A scaled item on the software renderer is drawn from a raster made at its
// drawn size once it holds that size for a second frame: that raster shows
// the pixels of SDL's own scaled copy, so the picture does not change (and
// is not drawn again) when it comes, and a whole redraw with it is the same.
TEST_F(DirtyTest, AScaledItemsRasterShowsWhatItsScaledCopyShowed) {
  struct Scaled {
    const char* what;
    std::function<std::shared_ptr<rt::DisplayObject>()> make;
  };
  const std::vector<Scaled> cases = {
      {"art scaled up", [&] { auto q = quad(20, 10); q->scaleX = q->scaleY = 1.5; return q; }},
      {"art scaled down, unevenly",
       [&] { auto q = quad(20, 10); q->scaleX = 0.6, q->scaleY = 0.8; return q; }},
      {"faded", [&] { auto q = quad(20, 10); q->scaleX = q->scaleY = 1.3, q->alpha = 0.5; return q; }},
      {"half off the edge", [&] { auto q = quad(185, 100); q->scaleX = q->scaleY = 1.4; return q; }},
      {"an opaque backdrop, half off the edge",
       [&] {
         auto b = std::make_shared<rt::Image>("backdrop", 180, 100);
         b->x = -7, b->scaleX = b->scaleY = 1.1;
         return b;
       }},
      {"a tinted rounded fill",
       [&] {
         auto c = std::make_shared<rt::Clip>();
         c->scaleX = c->scaleY = 1.3;
         auto f = std::make_shared<rt::Fill>(40, 30, 0xC03366CC, 6);
         f->x = 30, f->y = 20;
         c->addChild(f);
         return c;
       }},
      {"in a clip that holds it all",
       [&] {
         auto c = std::make_shared<rt::Clip>();
         c->clipChildren = true;
         c->clipRect = {0, 0, 150, 100};
         auto q = quad(20, 10);
         q->scaleX = q->scaleY = 1.7;
         c->addChild(q);
         return c;
       }},
  };
  for (const Scaled& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto ch : std::vector(stage().children())) stage().removeChild(ch.get());
    stage().addChild(c.make());
    frame();  // drawn with SDL's scaled copy
    const auto scaledCopy = picture(off->surface());
    const std::size_t textures = renderer->textureCount();
    EXPECT_EQ(renderer->update(stage()), platform::Renderer::Frame::Unchanged);
    EXPECT_GT(renderer->textureCount(), textures) << "no raster made at the drawn size";
    renderer->invalidate();
    ASSERT_EQ(renderer->update(stage()), platform::Renderer::Frame::Drawn);
    EXPECT_EQ(picture(off->surface()), scaledCopy);
  }
}

}  // namespace

namespace {

// The texture cache on its own: keys, eviction and the heap's trim, with
// plain surfaces as its textures.
class CacheTest : public ::testing::Test {
 protected:
  using Key = platform::TextureKey;
  using Kind = Key::Kind;
  // An opaque w x h raster.
  static platform::SurfacePtr raster(int w, int h) {
    platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, 0xFF336699);
    return s;
  }
  // A 10 x 10 image raster's key (400 bytes of texture), one per n.
  static Key image(int n) { return Key{.kind = Kind::Image, .w = 10, .h = 10, .of = std::uint64_t(n)}; }
  // One frame on a w x h output that draws `keys`, making those missing;
  // returns how many it made.
  int frame(const std::vector<Key>& keys, int w = 10, int h = 10) {
    cache.beginFrame();
    int made = 0;
    for (const Key& k : keys)
      if (!cache.find(k)) {
        EXPECT_NE(cache.upload(k, raster(k.w, k.h)), nullptr);
        ++made;
      }
    cache.evict(w, h);
    return made;
  }
  bool has(const Key& k) {
    // (find marks it used in the frame under way; the tests look between frames)
    return cache.find(k) != nullptr;
  }

  platform::Offscreen off{40, 40};
  platform::WarnOnce warn;
  platform::TextureCache cache{off.renderer(), fs::temp_directory_path() / "sk-no-art-here", warn};
};

// Two looks that differ in any one thing have two keys (each finds its own
// texture), the same look has one; a text key keeps its own words.
TEST_F(CacheTest, EveryLookHasItsOwnKey) {
  const Key base{.kind = Kind::Turned, .flip = 0, .w = 10, .h = 12, .a = 20, .b = 0, .of = 7};
  std::vector<Key> looks = {base};
  auto with = [&](auto change) {
    Key k = base;
    change(k);
    looks.push_back(k);
  };
  with([](Key& k) { k.kind = Kind::Scaled; });
  with([](Key& k) { k.kind = Kind::Image; });
  with([](Key& k) { k.flip = Key::kFlipX; });
  with([](Key& k) { k.flip = Key::kFlipY; });
  with([](Key& k) { k.w = 12, k.h = 10; });  // the sizes swapped
  with([](Key& k) { k.a = -20; });           // the other way round
  with([](Key& k) { k.b = 1; });
  with([](Key& k) { k.of = 8; });
  with([](Key& k) { k.kind = Kind::Text, k.words = "12"; });
  with([](Key& k) { k.kind = Kind::Text, k.words = "1"; });
  with([](Key& k) { k.kind = Kind::Text, k.words = "21"; });
  cache.beginFrame();
  std::vector<std::uint64_t> ids;
  for (const Key& k : looks) {
    platform::Texture* t = cache.upload(k, raster(4, 4));
    ASSERT_NE(t, nullptr);
    ids.push_back(t->id());
  }
  EXPECT_EQ(cache.count(), looks.size());
  for (std::size_t i = 0; i < looks.size(); ++i) {
    platform::Texture* t = cache.find(looks[i]);
    ASSERT_NE(t, nullptr) << "look " << i;
    EXPECT_EQ(t->id(), ids[i]) << "look " << i;
  }
  // Found by the same look in another string; the words it was made with
  // changed afterwards change nothing.
  std::string words = "Level 12 of the long words that need the heap";
  Key text{.kind = Kind::Text, .w = 20, .a = 0xFFFFFFFF, .of = 1, .words = words};
  const std::uint64_t id = cache.upload(text, raster(4, 4))->id();
  words.assign(words.size(), '?');
  const std::string again = "Level 12 of the long words that need the heap";
  text.words = again;
  ASSERT_NE(cache.find(text), nullptr);
  EXPECT_EQ(cache.find(text)->id(), id);
  text.words = words;
  EXPECT_EQ(cache.find(text), nullptr);
}

// A drawn item's memo finds its texture by its key alone while the cache
// drops nothing; once a texture was dropped (this one or any other) it looks
// again, so that it never hands out a texture that is gone, and a memo asked
// for another look finds that look's.
TEST_F(CacheTest, AMemoFindsItsTextureOnlyWhileItIsThere) {
  struct Case {
    const char* what;
    std::function<void()> between;  // what happens after the memo was filled
    int asked;                      // the image asked for then
    bool found;                     // found then
    bool same;                      // and is the texture first found
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, 1, true, true},
      {"another look", [] {}, 2, true, false},
      {"a look not made", [] {}, 9, false, false},
      {"another texture dropped", [&] { cache.setBudget(800), frame({image(1), image(3)}); }, 1,
       true, true},
      {"its texture dropped", [&] { cache.setBudget(400), frame({image(2)}); }, 1, false, false},
      {"its texture dropped and made again",
       [&] { cache.setBudget(400), frame({image(2)}), frame({image(1)}); }, 1, true, false},
      {"the texture made again under its key",
       [&] { cache.upload(image(1), raster(10, 10)); }, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cache.setBudget(0);
    frame({image(1), image(2)});
    platform::TextureMemo memo;
    cache.beginFrame();
    const platform::Texture* first = cache.find(image(1), memo);
    ASSERT_NE(first, nullptr);
    const std::uint64_t firstId = first->id();
    cache.evict(10, 10);
    c.between();
    cache.beginFrame();
    const platform::Texture* t = cache.find(image(c.asked), memo);
    ASSERT_EQ(t != nullptr, c.found);
    if (t) {
      EXPECT_EQ(t, cache.find(image(c.asked))) << "not the cache's texture of the look";
      EXPECT_EQ(t->id() == firstId, c.same);
    }
    // Found through the memo, it counts as used: the frame's eviction keeps it.
    cache.setBudget(1);
    cache.evict(10, 10);
    EXPECT_EQ(has(image(c.asked)), c.found);
    // (A clean cache for the next case.)
    cache.setBudget(1);
    frame({});
    ASSERT_EQ(cache.count(), 0u);
  }
}

// Over the default budget (four screens of the output) the screen's own
// textures stay, up to six screens: a cycle of looks the screen draws over
// and over (a limb's angles through a walk) is made once, not once a cycle;
// past six screens the least recently drawn go, whatever they are.
TEST_F(CacheTest, TheScreensOwnTexturesStayUpToSixScreens) {
  // A cycle of five 400-byte textures on a 10 x 10 output (400 bytes a
  // screen: a budget of 1600, a ceiling of 2400), one drawn a frame.
  int made = 0;
  for (int round = 0; round < 6; ++round)
    for (int n = 1; n <= 5; ++n) made += frame({image(n)});
  EXPECT_EQ(made, 5) << "the cycle was made again";
  EXPECT_EQ(cache.bytes(), 2000u);
  // A cycle of eight is more than six screens: the cache stays at six.
  for (int round = 0; round < 3; ++round)
    for (int n = 1; n <= 8; ++n) {
      frame({image(n)});
      EXPECT_LE(cache.bytes(), 2400u);
    }
  EXPECT_EQ(cache.count(), 6u);
}

// A texture not drawn for kRecentFrames is no longer the screen's: it goes
// while the cache is over the budget.
TEST_F(CacheTest, WhatTheScreenHasNotDrawnLatelyGoes) {
  for (int n = 1; n <= 5; ++n) frame({image(n)});  // frames 1-5
  for (std::uint64_t f = 6; f <= platform::TextureCache::kRecentFrames; ++f) frame({image(5)});
  EXPECT_EQ(cache.count(), 5u) << "dropped before its time";
  frame({image(5)});  // image 1 was last drawn kRecentFrames ago
  EXPECT_EQ(cache.bytes(), 1600u);
  EXPECT_FALSE(has(image(1)));
  EXPECT_TRUE(has(image(2)));
}

// A new screen: what the screen before drew goes first, down to the
// budget, least recently drawn first; the new screen's own stays (the frame
// that told of it drew the new screen).
TEST_F(CacheTest, WhatTheScreenBeforeDrewGoesFirst) {
  for (int n = 1; n <= 6; ++n) frame({image(n)});
  EXPECT_EQ(cache.count(), 6u) << "the screen's own textures";
  cache.newScreen();
  frame({image(20)});
  EXPECT_EQ(cache.bytes(), 1600u);
  for (int n : {20, 6, 5, 4}) EXPECT_TRUE(has(image(n))) << n;
  for (int n : {1, 2, 3}) EXPECT_FALSE(has(image(n))) << n;
}

// An explicit budget (the page's) is not exceeded for the screen's own
// textures: past it, the least recently drawn go, as ever.
TEST_F(CacheTest, AnExplicitBudgetIsItsOwnCeiling) {
  cache.setBudget(1600);
  int made = 0;
  for (int round = 0; round < 3; ++round)
    for (int n = 1; n <= 5; ++n) {
      made += frame({image(n)});
      EXPECT_LE(cache.bytes(), 1600u);
    }
  EXPECT_EQ(made, 15);  // a cycle longer than the budget: least recently drawn first
}

// The heap is given back once a screen of the output's worth of textures
// was dropped, not after every frame that dropped one: a frame that drops a
// little each time (a changing number) gives it back rarely; a screen that
// goes gives it back at once.
TEST_F(CacheTest, TheHeapIsGivenBackAfterAScreensWorthOfDrops) {
  cache.setBudget(800);  // two of the 400-byte textures
  // A 100 x 100 output: a screen is 40000 bytes, a hundred small drops.
  std::size_t trims = 0;
  for (int n = 1; n <= 300; ++n) {
    frame({image(n)}, 100, 100);
    trims += cache.trimNow();
  }
  EXPECT_EQ(cache.trims(), trims);
  EXPECT_EQ(trims, 2u) << "298 drops of 400 bytes";
  EXPECT_FALSE(cache.trimNow()) << "less than a screen dropped since";
  // A screen's picture dropped.
  const Key picture{.kind = Kind::Image, .w = 100, .h = 100, .of = 1000};
  frame({picture}, 100, 100);
  cache.trimNow();
  frame({image(1)}, 100, 100);
  EXPECT_FALSE(has(picture));
  EXPECT_TRUE(cache.trimNow());
}

}  // namespace
