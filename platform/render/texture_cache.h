// The renderer's textures and the art they are made from: the art folder,
// image rasters asked of the worker threads (urgent for a frame, or ahead of
// it) and collected a few per frame as textures, rounded-fill masks, glows,
// and one cache of every texture with a byte budget. After a drawn frame the
// least recently drawn textures that the frame did not use are dropped while
// the cache is over budget, first those the screen shown has not drawn (not
// in the last kRecentFrames, not since newScreen(), or art made ahead that
// no frame has drawn yet); what it has drawn may hold the default budget of
// four screens over, up to six, so that the turned rasters of a scene's
// limbs are made once, not once per walk cycle. They are made again when
// they are needed again. The heap is given back only after a screen's worth
// of textures was dropped.
//
// Keys (texture_key.h): a kind and integers, hashed as integers: an image
// raster by its artwork's id and size, a rounded fill by size and radii,
// text by font, size, colours, alignment and words, a mirrored, turned or
// scaled raster by its source's Texture::id and the flip, angle in half
// degrees and size. A texture's address stays the same until it is dropped.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/make_budget.h"
#include "platform/render/packed_raster.h"
#include "platform/render/raster_workers.h"
#include "platform/render/render_geometry.h"
#include "platform/render/renderer.h"
#include "platform/render/svg_raster.h"
#include "platform/render/texture_key.h"
#include "platform/render/warn_once.h"

namespace platform {

// How a glow halo was made: the blur radius in pixels, the number of blur
// passes and the alpha's multiplier (radius -1: never made).
struct GlowLook {
  int radius = -1, passes = 0;
  double strength = 0;
  bool operator==(const GlowLook&) const = default;
};

class Texture;

// What one drawn item found in the cache last: a key and the texture under
// it, good while the cache has dropped no texture since (its epoch), so that
// finding it again is a comparison of integers, not a hash of the key.
struct TextureMemo {
  TextureKey key;           // what was looked for (never text: its words are not kept)
  Texture* tex = nullptr;   // what was found under it (null: nothing remembered)
  std::uint64_t epoch = 0;  // the cache's epoch() when it was found
};
// An image's memo: also its artwork, by the name the item gave.
struct ImageMemo {
  std::string name;         // the artwork's name
  std::uint32_t asset = 0;  // its id (0: not known)
  TextureMemo found;        // its raster at the size asked for last
};

// One cached texture on the target, with the glow made from it. Made,
// changed and dropped by the cache only.
class Texture {
 public:
  SDL_Texture* tex() const { return tex_; }  // on the target, owned by the cache
  int w() const { return w_; }               // its width, pixels
  int h() const { return h_; }               // its height, pixels
  bool opaque() const { return opaque_; }    // every pixel fully covered: drawn without blending
  bool derivable() const { return derivable_; }  // its pixels may be turned or blurred (ARGB8888)
  std::uint64_t id() const { return id_; }       // unique for the life of the cache
  // Which pixels it holds: its id, or for a scaled raster (made with
  // `art`) what its source shows stretched to its size: a copy of it and
  // SDL's scaled copy of the source are the same drawing.
  std::uint64_t art() const { return art_ ? art_ : id_; }
  // A turned raster: its corner from the item's origin, pixels ({0, 0} otherwise).
  SDL_Point corner() const { return corner_; }
  SDL_Texture* glow() const { return glow_; }  // the glow halo, or null (owned by the cache)
  int glowPad() const { return glowPad_; }     // the halo's margin around the raster, px each side
  int glowW() const { return glowW_; }         // the halo's width, pixels (0: none)
  int glowH() const { return glowH_; }         // the halo's height, pixels (0: none)
  const GlowLook& glowLook() const { return glowLook_; }  // how the halo was made

 private:
  friend class TextureCache;
  // Memory it holds: texture, halo and kept pixels, bytes.
  std::size_t bytes() const;

  SDL_Texture* tex_ = nullptr;
  int w_ = 0, h_ = 0;
  bool opaque_ = false;
  bool derivable_ = true;
  std::uint64_t id_ = 0;
  std::uint64_t art_ = 0;  // see art (0: its id)
  SDL_Point corner_{0, 0};
  SDL_Texture* glow_ = nullptr;
  int glowPad_ = 0;
  int glowW_ = 0, glowH_ = 0;  // the halo's size, pixels
  GlowLook glowLook_;
  SurfacePtr source_;          // the pixels, where the texture cannot be read back
  std::uint64_t lastUse_ = 0;  // the cache's frame count when last used
  bool shown_ = false;         // a frame has used it (art made ahead: not yet)
  std::uint32_t asset_ = 0;    // the id of the artwork it was rasterised from (0: none)
};

class TextureCache {
 public:
  // Milliseconds a call spends turning finished rasters into textures.
  static constexpr double kUploadMs = 4;

  // Scans `artDir` for <asset>.svg files (subfolders give "folder/asset"
  // names); trouble is told through `warn`, which must outlive the cache.
  TextureCache(SDL_Renderer* target, std::filesystem::path artDir, WarnOnce& warn);
  // Destroys every texture.
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The target the textures belong to (not owned).
  SDL_Renderer* target() const { return r_; }
  // Makes textures for `r` from now on. The old target's are forgotten, not
  // destroyed: destroying a renderer frees its textures.
  void setTarget(SDL_Renderer* r);

  // A frame begins: textures found or made from now on are used in it.
  // Replaced glows of the frame before are destroyed; the target's kind is read.
  void beginFrame();
  // Is the target SDL's software renderer (as of beginFrame)?
  bool software() const { return software_; }
  // The pixel format opaque rasters are kept in (as of beginFrame): on the
  // software renderer drawing into a window whose surface is XRGB8888 (an
  // X11 window at depth 24), that one, so that a copy is a copy of rows, not
  // a conversion of each pixel; else ARGB8888. Both keep the bytes of the
  // raster (XRGB's unused byte holds the raster's alpha, 255), so its pixels
  // can still be read as ARGB8888 for turns, mirrors and glows.
  Uint32 opaqueFormat() const { return opaqueFormat_; }

  // ---- art ---------------------------------------------------------------

  // The raster of artwork `name` at pw x ph, marked used; null when there is
  // no such artwork or it cannot be made. Missing, it is asked of the
  // workers; meanwhile another size of the same art stands in (a zoom stays
  // smooth), and with none the budget counts the frame as waiting. While the
  // budget is held (an item out of view) it is only asked for ahead, never
  // waited for, and no other size stands in.
  // With `memo` (the drawn item's), an artwork and raster it holds are
  // reached without a look-up, and it remembers what was found.
  Texture* image(std::string_view name, int pw, int ph, MakeBudget& budget,
                 ImageMemo* memo = nullptr);
  // Asks for the rasters of `needs` at `scale`, ahead of their frame.
  void prefetch(PixelScale scale, const std::vector<Renderer::ArtNeed>& needs);
  // Share of the prefetched source bytes made, 0..1 (finished rasters are
  // collected first; 1 when nothing was asked for).
  double prefetchedShare();
  // Asks for the rasters of `needs` at `scale` ahead of a screen that may
  // come, and keeps them packed (packed_raster.h), outside the texture
  // budget, until a frame needs one: it then becomes a texture in that
  // frame, with no wait for the workers. Those already textures, kept or on
  // their way are left as they are; past kPackedBudget nothing more is kept.
  void keepPacked(PixelScale scale, const std::vector<Renderer::ArtNeed>& needs);
  // Makes textures now of those of `needs` at `scale` that are kept packed
  // (a screen that is about to come), so that its first frame need not; the
  // next frame's eviction counts them as used.
  void unpackNow(PixelScale scale, const std::vector<Renderer::ArtNeed>& needs);
  // Memory of the rasters kept packed, bytes.
  std::size_t packedBytes() const { return packedBytes_; }
  // Textures made from packed rasters so far.
  std::size_t unpacked() const { return unpacked_; }
  // The most memory kept packed, bytes: the four scenes' scenery at
  // 1920 x 1080 takes about 3.4 MB.
  static constexpr std::size_t kPackedBudget = std::size_t(16) << 20;
  // Rasters the workers have finished become textures, for about `budgetMs`
  // (at least one per call).
  void collect(double budgetMs);
  // Rasters asked for and not yet made into textures.
  std::size_t rastersPending() const { return pending_.size(); }
  // Blocks until the workers have finished every raster asked for.
  void waitForWorkers() { workers_.waitIdle(); }
  // Each raster from now on takes at least `ms` milliseconds more.
  void setRasterDelay(int ms) { workers_.setDelay(ms); }

  // ---- textures made on the drawing thread -------------------------------

  // The texture under `key`, marked used, or null.
  Texture* find(const TextureKey& key);
  // The same through `memo`: its texture, marked used, when it holds `key`
  // (which has no words) and nothing was dropped since; else find(key),
  // which the memo then remembers.
  Texture* find(const TextureKey& key, TextureMemo& memo);
  // Counts the drops: a texture found before the epoch changed may be gone,
  // one found since is there at the same address. Starts at 1.
  std::uint64_t epoch() const { return epoch_; }
  // Makes `s` a texture under `key` (used now), a turned raster with its
  // corner at `corner` from the item's origin; null when it cannot. A
  // `transient` one (cheap to make again: a scaled raster) is dropped after
  // the first drawn frame that does not use it, whatever the budget. `art`,
  // when not 0, is what its pixels show (Texture::art).
  Texture* upload(const TextureKey& key, SurfacePtr s, SDL_Point corner = {0, 0},
                  bool transient = false, std::uint64_t art = 0);
  // The white mask of a pw x ph rectangle with corner radii rx, ry pixels
  // (tinted when drawn); null while the budget lets none be made.
  // (With `memo`, as find's.)
  Texture* fill(int pw, int ph, double rx, double ry, MakeBudget& budget,
                TextureMemo* memo = nullptr);
  // Calls `use` with the pixels of `t` (for turning, blurring): the software
  // renderer's own surface, or the copy kept for other renderers. False when
  // there are none to read.
  bool withPixels(Texture& t, const std::function<void(const SDL_Surface&)>& use);
  // Gives `t` the glow halo `halo` (pad pixels larger on each side) made
  // with `look`; false when it cannot become a texture (t then has none).
  bool setGlow(Texture& t, SurfacePtr halo, int pad, const GlowLook& look);
  // Takes the glow halo of `t` away (its look stays as it was). It is
  // destroyed when the next frame begins: a frame's copies may name it.
  void dropGlow(Texture& t);

  // ---- the byte budget ---------------------------------------------------

  // Frames a texture counts as the screen's after it was last drawn.
  static constexpr std::uint64_t kRecentFrames = 1800;  // 30 s of the loop's 60 Hz
  // The default budget and the most the screen's own textures may hold,
  // in screens of the output.
  static constexpr std::size_t kBudgetScreens = 4, kCeilingScreens = 6;

  // Drops textures not used in this frame, least recently drawn first: while
  // over the budget (by default four screens of an outW x outH output) those
  // the screen has not drawn (in the last kRecentFrames, since newScreen(),
  // or at all: art made ahead), then, while over the ceiling
  // (six screens; an explicit budget is its own ceiling), those it has.
  void evict(int outW, int outH);
  // The screen changed: textures drawn before now are not the screen's.
  void newScreen();
  // Gives the pages of dropped textures back to the system once a screen of
  // the output's worth was dropped since the last time (it can take
  // milliseconds, so the loop does it on a frame with nothing to draw).
  // True when it did.
  bool trimNow();
  // Times the heap was given back.
  std::size_t trims() const { return trims_; }
  // Texture memory kept before eviction, bytes (0: four screens, and up to
  // six for the screen's own); an explicit budget is never exceeded by more
  // than what one frame uses.
  void setBudget(std::size_t bytes) { budget_ = bytes; }
  // Textures in the cache and the memory they hold, bytes.
  std::size_t count() const { return cache_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  // Largest raster kept as a CPU copy (not on the software renderer), pixels.
  static constexpr std::size_t kKeptPixels = 1024 * 512;

  struct Asset {
    std::filesystem::path file;  // its SVG file
    std::uint64_t bytes = 0;     // the file's size
    std::uint32_t id = 0;        // its TextureKey::of (1, 2, ...: the order it was found in)
    std::set<std::pair<int, int>> rasters;  // sizes of its rasters in the cache now, pixels
  };
  // A raster asked of the workers.
  struct Making {
    std::uint64_t srcBytes = 0;  // the file's size (the preloader's share)
    bool pack = false;           // to be kept packed (keepPacked), not made a texture
    bool made = false;           // back from the workers
    std::string job;             // the workers' name for it: "<file>@<w>x<h>"
    SurfacePtr pixels;           // null when it could not be made
    std::string error;           // why
  };
  // Keys of image rasters (which hold no words), as sets and maps.
  using ImageKeys = std::unordered_set<TextureKey, TextureKeyHash, TextureKeyEq>;
  template <typename T>
  using ByImageKey = std::unordered_map<TextureKey, T, TextureKeyHash, TextureKeyEq>;

  using Textures = std::unordered_map<KeptKey, Texture, TextureKeyHash, TextureKeyEq>;
  using Entry = Textures::iterator;
  // Marks `t` used in this frame.
  void use(Texture& t) {
    t.lastUse_ = frame_;
    t.shown_ = true;
  }
  // Empties the cache; the textures are destroyed only when `destroy`.
  void dropTextures(bool destroy);
  // Destroys the texture at `it` and forgets it.
  void drop(Entry it);
  // The artwork called `name` (a path under the art folder, no extension), or null.
  Asset* findAsset(std::string_view name);
  // Adds the artwork `name` in `file`, giving it the next id.
  Asset& addAsset(std::string name, std::filesystem::path file);
  // The cache key of the image raster of `a` at pw x ph.
  static TextureKey imageKey(const Asset& a, int pw, int ph);
  // Asks the workers for an image raster unless it is there, on its way or
  // known not to work (with `pack`, to be kept packed). True when it is there.
  bool ask(const TextureKey& key, const Asset& a, bool urgent, bool pack = false);
  // Makes the finished raster `pixels` of the image key `key` a texture.
  Texture* adopt(const TextureKey& key, SurfacePtr pixels);
  // The texture of `key` made now from its packed raster, or null when none is kept.
  Texture* unpackKept(const TextureKey& key);

  SDL_Renderer* r_;                                   // the target (not owned)
  std::filesystem::path artDir_;                      // <asset>.svg files
  WarnOnce& warn_;                                    // the renderer's warnings
  bool software_ = false;                             // the target is SDL's software renderer
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;    // see opaqueFormat
  // Every artwork, by name: its path under artDir_, no extension.
  std::unordered_map<std::string, Asset, StringHash, std::equal_to<>> assets_;
  std::vector<Asset*> assetById_;       // the same, by id - 1
  Textures cache_;                      // every texture, by key
  std::vector<SDL_Texture*> retired_;   // glows replaced in this frame, destroyed at the next
  std::vector<TextureKey> transient_;   // keys of the transient textures (see upload; no words)
  std::size_t bytes_ = 0;               // memory of cache_, bytes
  std::size_t budget_ = 0;              // see setBudget
  std::uint64_t frame_ = 0;             // frames begun (Texture::lastUse_ counts in these)
  std::uint64_t screenFrom_ = 0;        // the first frame of the screen shown (see newScreen)
  std::uint64_t sweepAt_ = 0;           // evict's next look at the screen's own textures, frame
  std::uint64_t nextId_ = 0;            // the last Texture::id given
  std::uint64_t epoch_ = 1;             // see epoch: one more at each drop or replacement
  std::size_t dropped_ = 0;             // bytes dropped since the heap was last given back
  std::size_t trimAt_ = 0;              // dropped_ worth giving back: a screen of the output, bytes
  std::size_t trims_ = 0;               // see trims

  // Two workers: librsvg and cairo gain little from more.
  RasterWorkers workers_{std::min(2, std::max(1, int(std::thread::hardware_concurrency()) - 1))};
  ByImageKey<Making> pending_;  // rasters asked for, by key
  std::unordered_map<std::string, TextureKey, StringHash, std::equal_to<>> jobs_;  // their keys, by job
  std::deque<TextureKey> ready_;  // keys of pending rasters that are back
  ImageKeys failed_;              // keys that could not be made (never asked again)
  std::uint64_t aheadBytes_ = 0;  // source bytes prefetched
  std::uint64_t aheadDone_ = 0;   // of them, made
  ImageKeys ahead_;               // prefetched keys not made yet
  ByImageKey<PackedRaster> packed_;  // rasters kept packed, by key
  std::size_t packedBytes_ = 0;      // their memory, bytes
  std::size_t unpacked_ = 0;                              // textures made from them so far
};

}  // namespace platform
