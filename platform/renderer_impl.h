// The renderer's inner state and the contracts of its parts, shared by the
// files that define them by concern:
//   renderer_cache.cpp  art and the raster cache: the art and font folders,
//                       rasters asked of the workers, textures, the byte
//                       budget and eviction;
//   renderer_text.cpp   text through SDL_ttf;
//   renderer_draw.cpp   the passes over the tree: items, turned rasters, glows,
//                       button looks, clipping and the frame's digest;
//   renderer.cpp        the public Renderer, which forwards here.
// Private to those files: nothing else includes it.
#pragma once

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/raster_workers.h"
#include "platform/render_geometry.h"
#include "platform/renderer.h"
#include "platform/svg_raster.h"
#include "runtime/display_object.h"

namespace platform {

namespace fs = std::filesystem;

struct Renderer::Impl {
  // Milliseconds a frame spends turning finished rasters into textures.
  static constexpr double kUploadMs = 4;
  // Milliseconds a frame's Prepare pass may spend making textures.
  static constexpr double kMakeMs = 5;
  // Largest raster kept as a CPU copy (not on the software renderer), pixels.
  static constexpr std::size_t kKeptPixels = 1024 * 512;

  // Writes `msg` to stderr the first time it comes (`seen` holds those written).
  static void warnOnce(std::set<std::string>& seen, const std::string& msg);

  // ---- the target and the folders --------------------------------------------

  SDL_Renderer* r;             // the target (not owned)
  fs::path artDir, fontDir;    // <asset>.svg files; .ttf/.otf fonts
  bool ttfStarted = false;     // SDL_ttf was started here (and is stopped here)
  std::set<std::string> warned;  // warnings written already

  // ---- art and the raster cache ----------------------------------------------

  struct Asset {
    fs::path file;
    std::uint64_t bytes = 0;
    std::set<std::string> rasters;  // keys of its rasters in the cache now
  };
  std::map<std::string, Asset, std::less<>> assets;  // by name: path under artDir, no extension

  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // every pixel fully covered: drawn without blending
    std::uint64_t id = 0;  // unique for the life of the renderer (keys of derived rasters)
    SurfacePtr source;     // the pixels, where the texture cannot be read back
    int ox = 0, oy = 0;    // a turned raster: its corner from the item's origin, pixels
    std::uint64_t lastUse = 0;
    std::string asset;  // the artwork it was made from, if any
    bool derivable = true;  // its pixels may be turned or blurred here
    SDL_Texture* glow = nullptr;
    int glowPad = 0, glowW = 0, glowH = 0, glowRadius = -1, glowPasses = 0;
    double glowStrength = 0;
    std::size_t bytes() const {
      return (std::size_t(w) * h + std::size_t(glowW) * glowH) * 4 +
             (source ? std::size_t(source->w) * source->h * 4 : 0);
    }
  };
  // By key: "I|" an image, "F|" a rounded fill, "T|" text, "R|" a turned raster.
  std::unordered_map<std::string, Tex> cache;
  std::size_t bytes = 0, budget = 0;  // budget 0: four screens of the output's size
  std::uint64_t frame = 0;            // frames prepared so far (Tex::lastUse counts in these)
  std::uint64_t nextId = 0;           // the last Tex::id given
  bool software = false;  // the target is SDL's software renderer
  bool trimDue = false;   // textures were dropped: give the heap back when idle

  // Art made off the frame: rasters asked for, and those made that wait in
  // `ready` to become textures (a few per frame, so no frame is spent
  // uploading). Two workers: librsvg and cairo gain little from more.
  RasterWorkers workers{std::min(2, std::max(1, int(std::thread::hardware_concurrency()) - 1))};
  struct Making {
    std::uint64_t srcBytes = 0;  // the file's size (the preloader's share)
    bool made = false;           // back from the workers
    SurfacePtr pixels;           // null when it could not be made
    std::string error;           // why
  };
  std::unordered_map<std::string, Making> pending;
  std::deque<std::string> ready;  // keys of pending rasters that are back
  std::set<std::string> failed;   // keys that could not be made (never asked again)
  std::uint64_t aheadBytes = 0, aheadDone = 0;  // source bytes prefetched; of them, made
  std::set<std::string> ahead;  // prefetched keys not made yet

  // ---- text ------------------------------------------------------------------

  struct Font {
    fs::path file;
    std::vector<unsigned char> data;
    bool loaded = false;
  };
  std::map<std::string, Font, std::less<>> fonts;        // by file stem
  std::map<std::pair<std::string, int>, TTF_Font*> ttf;  // (font, pixel size)
  std::map<std::tuple<std::string, int, int>, TTF_Font*> ttfOutline;  // (font, size, outline)

  // ---- the passes over the tree ----------------------------------------------

  // Passes over the tree: Prepare finds every texture the frame needs (asking
  // for missing art) and sums up what would be drawn; Draw draws it.
  enum class Pass { Prepare, Draw } pass = Pass::Draw;
  std::size_t missing = 0;     // Prepare: art of this frame not made yet
  bool touchOnly = false;      // Prepare, an item out of view: keep its textures, make none now
  bool unbounded = false;      // draw(): make everything now, however long it takes
  Uint64 prepareStart = 0;     // performance counter when the Prepare pass began
  int made = 0;                // textures the Prepare pass made on this thread
  std::uint64_t sum = 0;       // Prepare: digest of every drawing call
  std::uint64_t shownSum = 0;  // digest of the picture drawn last
  bool shown = false, stale = true;  // a picture is up; it must be drawn again
  std::uint64_t calls = 0;     // drawing calls issued, all frames

  double kx = 1, ky = 1;  // pixels per design unit
  const rt::Stage* stage_ = nullptr;  // the tree being drawn (for button looks)
  int outW = 0, outH = 0;               // the drawing area this frame, pixels
  std::vector<SDL_Rect> clips;          // clip rectangles of the enclosing items, innermost last

  // ---- art and the raster cache (renderer_cache.cpp) -------------------------

  // Scans the font and art folders and starts SDL_ttf (trouble is warned of, once).
  Impl(SDL_Renderer* rr, fs::path art, fs::path font);

  // Destroys every texture and font.
  ~Impl();

  // Empties the cache; the textures are destroyed only when `destroy` (a
  // target that is gone has freed them already).
  void dropTextures(bool destroy);

  // The artwork called `name` (a path under artDir, no extension), or null.
  Asset* findAsset(std::string_view name);

  // The cache key of the image raster of `name` at pw x ph: "I|<asset>|<w>x<h>".
  static std::string imageKey(std::string_view name, int pw, int ph);

  // Asks the workers for an image raster unless it is there, on its way or
  // known not to work. True when it is there.
  bool ask(const std::string& key, const Asset& a, int pw, int ph, bool urgent);

  // Rasters the workers have finished become textures, for about
  // `budgetMs` (at least one per call).
  void collect(double budgetMs);

  // Pixels per design unit on the stage at its present size.
  void scaleFor(const rt::Stage& stage);

  // Asks for the rasters of `needs` at the stage's present scale, ahead of their frame.
  void prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs);

  // Share of the prefetched source bytes made, 0..1 (finished rasters are collected first).
  double prefetchedShare();

  // Makes `s` a texture cached under `key` (used this frame); null when it cannot.
  Tex* upload(const std::string& key, SurfacePtr s);

  // The pixels of a texture for `use` (turning, blurring): read from the
  // software renderer's own surface, or the copy kept for other renderers.
  template <typename F>
  bool withPixels(Tex& t, F&& use) {
    if (!t.derivable) return false;
    if (t.source) {
      use(*t.source);
      return true;
    }
    void* px = nullptr;
    int pitch = 0;
    if (!software || SDL_LockTexture(t.tex, nullptr, &px, &pitch) != 0) return false;
    SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(px, t.w, t.h, 32, pitch,
                                                       SDL_PIXELFORMAT_ARGB8888));
    if (view) use(*view);
    SDL_UnlockTexture(t.tex);
    return view != nullptr;
  }

  // The cached texture under `key`, marked as used this frame, or null.
  Tex* find(const std::string& key);

  // The raster of an image at pw x ph. Missing, it is asked for; meanwhile
  // another size of the same art stands in (a zoom stays smooth), and with
  // none the frame waits (Prepare counts it).
  Tex* imageTex(const std::string& name, Asset& a, int pw, int ph);

  // Is this the loop's Prepare pass over an item out of view, whose art is
  // asked for ahead (never waited for)? Not in draw(), not without threads.
  bool aheadOutOfView() const;

  // The white mask of a pw x ph rectangle with corner radii rx, ry pixels (tinted
  // when drawn); null while it may not be made this frame.
  Tex* fillTex(int pw, int ph, double rx, double ry);

  // Drops the least recently drawn textures not in this frame while over the
  // budget (by default four screens of the output's size).
  void evict();

  // Gives the pages of dropped textures back to the system (it can take
  // milliseconds, so the loop does it on a frame with nothing to draw).
  void trimNow();

  // ---- text (renderer_text.cpp) ----------------------------------------------

  // The font file called `name`, read on first use; null when unknown or unreadable.
  Font* loadFont(const std::string& name);

  // SDL_ttf's font `name` at `px` pixels (with an `outline` that many pixels wide,
  // 0: none), another font standing in for an unknown one; null when none opens.
  TTF_Font* font(const std::string& name, int px, int outline);

  // The opaque SDL colour of the colour of 0xAARRGGBB.
  static SDL_Color colorOf(std::uint32_t argb);

  struct TextSpec {
    std::string text, font;
    std::uint32_t color, outline;
    rt::Align align;
  };

  // Renders text; multi-line text is aligned line by line.
  SurfacePtr renderText(const TextSpec& tf, int px, int outlinePx);

  // ---- the passes over the tree (renderer_draw.cpp) -------------------------

  // Every call that puts pixels on the target goes through copy, fillRect or
  // setClip: in the Prepare pass they only add what they would do to the
  // frame's digest.

  // May the Prepare pass make a texture on this thread now (text, a rounded
  // fill, a turned raster, a glow)? Each is quick, but a new screen may want
  // many: past a few milliseconds the rest wait for the next frame (the frame
  // counts as waiting), so no frame grows long.
  bool mayMake();

  // Adds n bytes at `data` to the frame's digest (FNV-1a).
  void mix(const void* data, std::size_t n);

  // Adds the bytes of each value to the frame's digest.
  template <typename... T>
  void note(const T&... v) {
    (mix(&v, sizeof v), ...);
  }

  // Copies `tex` (t's texture or its glow) to `d` in whole pixels, or to `df` turned
  // by `angle` degrees about `centre`, tinted by rgb at alpha a8.
  void copy(const Tex& t, SDL_Texture* tex, const SDL_Rect* d, const SDL_FRect* df, double angle,
            const SDL_FPoint* centre, int flip, Uint8 a8, std::uint32_t rgb, SDL_BlendMode blend);

  // Fills `d` with 0x..RRGGBB `color` at alpha a8.
  void fillRect(const SDL_Rect& d, std::uint32_t color, Uint8 a8);

  // Clips the target to the innermost of `clips` (none when empty).
  void setClip();

  // Copies `t` (or its glow texture) so that it covers the local rectangle
  // `lr` under `m`.
  void blit(const Tex& t, SDL_Texture* tex, const Xf& m, rt::Rect lr, double alpha,
            std::uint32_t rgb, bool opaque = false);

  // Draws glow `g` of `t` (covering the local box `lr` under `m`), making its blurred
  // texture when it is missing or its look changed.
  void drawGlow(Tex& t, const Xf& m, rt::Rect lr, double alpha, const rt::GlowFilter& g);

  // The texture and local rectangle of a leaf, or null (nothing to draw).
  Tex* leafTex(const rt::DisplayObject& o, const Xf& m, rt::Rect& lr);

  // On the software renderer, an item as a plain copy. SDL's software
  // renderer places a flipped or turned copy wrongly in a letterboxed window
  // (it adds the bars' offset to the position before it scales), and
  // resamples a turned one on every copy. So no such copy reaches it: a
  // mirrored item gets a mirrored raster (the same pixels flipped), a turned
  // one a raster turned (and mirrored) here once per angle, in half degrees,
  // and drawn size, both cached like any other and copied straight; a walk
  // cycle turns each limb through a handful of angles, so after the first
  // cycle a frame is copies only. Returns the texture to draw, with `m` and
  // `lr` changed to draw it unflipped and unturned (`t` itself, unchanged,
  // when it needs neither or cannot be made so); null when it is not made yet
  // and may not be made this frame (the frame waits for it).
  Tex* plainCopyOf(Tex& t, Xf& m, rt::Rect& lr);

  // Is the local box `b` under `m` (plus a margin for glows) outside what
  // can be seen? Culled items cost nothing: no raster, no copy (and no
  // rotation, which the software renderer does by resampling each time).
  bool culled(const rt::Rect& b, const Xf& m) const;

  // Draws the item's own content (not its children) under `m`; with `glow`, only
  // that glow of it.
  void drawLeaf(const rt::DisplayObject& o, const Xf& m, double alpha, const rt::GlowFilter* glow);

  // Draws `o` and its children under `parent`: its filters' glows, then the item,
  // then the children (clipped when it clips them).
  void drawNode(const rt::DisplayObject& o, const Xf& parent, double parentAlpha,
                const rt::GlowFilter* glow);

  // A button's own look of the pointer: a little larger under a mouse, a
  // little smaller while held down, about the middle of its drawn bounds.
  // Only the drawing changes; hit areas stay where the rules put them.
  Xf buttonLook(const rt::DisplayObject& o) const;

  // One pass over the tree.
  void walk(rt::Stage& stage, Pass p);

  // Starts a frame: the scale, the target's size, finished art; then the
  // Prepare pass.
  void prepare(rt::Stage& stage, double uploadMs);

  // Draws the frame the Prepare pass went over: clear, the Draw pass, eviction.
  void drawPrepared(rt::Stage& stage);

  // Draws the whole frame now, waiting for all of its art.
  void draw(rt::Stage& stage);

  // The loop's frame: waits, skips an unchanged picture, or draws.
  Frame update(rt::Stage& stage);
};

}  // namespace platform
