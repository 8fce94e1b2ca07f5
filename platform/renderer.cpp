#include "platform/renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/raster_workers.h"
#include "platform/render_geometry.h"
#include "platform/svg_raster.h"
#include "runtime/display_object.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUploadMs = 4;  // time a frame spends turning finished rasters into textures
constexpr double kMakeMs = 5;    // time a frame's Prepare pass may spend making textures
constexpr std::size_t kKeptPixels = 1024 * 512;  // largest raster kept as a CPU copy (not software)

// The raster `src` (covering the local box `lr`) scaled by (kx, ky) pixels per
// unit (negative: flipped) and turned by `degrees` clockwise about the local
// origin; bilinear, in premultiplied colour. (ox, oy) is the result's corner
// from the origin, in pixels.
SurfacePtr turnRaster(const SDL_Surface& src, const rt::Rect& lr, double degrees, double kx,
                      double ky, int& ox, int& oy) {
  const double rad = degrees * kPi / 180.0, cs = std::cos(rad),
               sn = std::sin(rad);
  const Xf lin{cs * kx, sn * kx, -sn * ky, cs * ky, 0, 0};
  auto [x0, y0, x1, y1] = screenBox(lr, lin);
  ox = int(std::floor(x0));
  oy = int(std::floor(y0));
  const int w = int(std::ceil(x1)) - ox, h = int(std::ceil(y1)) - oy;
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SurfacePtr result(out);
  const auto* sp = static_cast<const std::uint8_t*>(src.pixels);
  const int sw = src.w, sh = src.h;
  auto texel = [&](int x, int y, double pm[4]) {  // premultiplied a, r, g, b
    if (x < 0 || y < 0 || x >= sw || y >= sh) {
      pm[0] = pm[1] = pm[2] = pm[3] = 0;
      return;
    }
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(sp + std::ptrdiff_t(y) * src.pitch)[x];
    double a = (p >> 24) / 255.0;
    pm[0] = a;
    pm[1] = ((p >> 16) & 0xFF) * a;
    pm[2] = ((p >> 8) & 0xFF) * a;
    pm[3] = (p & 0xFF) * a;
  };
  // Screen (relative to the origin) -> source pixel: undo the turn, the
  // scale and the box.
  const double ux = sw / lr.w, uy = sh / lr.h;
  for (int j = 0; j < h; ++j) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 std::ptrdiff_t(j) * out->pitch);
    for (int i = 0; i < w; ++i) {
      const double px = ox + i + 0.5, py = oy + j + 0.5;
      const double qx = cs * px + sn * py, qy = -sn * px + cs * py;  // turned back
      const double sx = (qx / kx - lr.x) * ux - 0.5, sy = (qy / ky - lr.y) * uy - 0.5;
      const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      if (ix < -1 || iy < -1 || ix >= sw || iy >= sh) {
        row[i] = 0;
        continue;
      }
      const double fx = sx - ix, fy = sy - iy;
      double c00[4], c10[4], c01[4], c11[4], acc[4];
      texel(ix, iy, c00);
      texel(ix + 1, iy, c10);
      texel(ix, iy + 1, c01);
      texel(ix + 1, iy + 1, c11);
      for (int k = 0; k < 4; ++k)
        acc[k] = (c00[k] * (1 - fx) + c10[k] * fx) * (1 - fy) + (c01[k] * (1 - fx) + c11[k] * fx) * fy;
      if (acc[0] <= 0.5 / 255) {
        row[i] = 0;
        continue;
      }
      auto chan = [&](double v) { return std::uint32_t(std::clamp(std::lround(v / acc[0]), 0L, 255L)); };
      row[i] = (std::uint32_t(std::lround(acc[0] * 255)) << 24) | (chan(acc[1]) << 16) |
               (chan(acc[2]) << 8) | chan(acc[3]);
    }
  }
  return result;
}

std::string hex(std::uint32_t v) {
  char b[9];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

void warnOnce(std::set<std::string>& seen, const std::string& msg) {
  if (seen.insert(msg).second) std::fprintf(stderr, "renderer: %s\n", msg.c_str());
}

// Gives the heap's free pages back to the system after rasters are dropped.
void trimHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

std::uint64_t fileBytes(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* r;
  fs::path artDir, fontDir;
  bool ttfStarted = false;

  struct Asset {
    fs::path file;
    std::uint64_t bytes = 0;
    std::set<std::string> rasters;  // keys of its rasters in the cache now
  };
  std::map<std::string, Asset, std::less<>> assets;
  struct Font {
    fs::path file;
    std::vector<unsigned char> data;
    bool loaded = false;
  };
  std::map<std::string, Font, std::less<>> fonts;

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
  std::unordered_map<std::string, Tex> cache;
  std::size_t bytes = 0, budget = 0;  // budget 0: four screens of the output's size
  std::uint64_t frame = 0;
  std::uint64_t nextId = 0;
  bool software = false;  // the target is SDL's software renderer
  std::map<std::pair<std::string, int>, TTF_Font*> ttf;  // (font, pixel size)
  std::map<std::tuple<std::string, int, int>, TTF_Font*> ttfOutline;
  std::set<std::string> warned;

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
  std::uint64_t aheadBytes = 0, aheadDone = 0;
  std::set<std::string> ahead;  // prefetched keys not made yet

  // Passes over the tree: Prepare finds every texture the frame needs (asking
  // for missing art) and sums up what would be drawn; Draw draws it.
  enum class Pass { Prepare, Draw } pass = Pass::Draw;
  std::size_t missing = 0;     // Prepare: art of this frame not made yet
  bool touchOnly = false;      // Prepare, an item out of view: keep its textures, ask for none
  bool unbounded = false;      // draw(): make everything now, however long it takes
  Uint64 prepareStart = 0;     // performance counter when the Prepare pass began
  int made = 0;                // textures the Prepare pass made on this thread
  std::uint64_t sum = 0;       // Prepare: digest of every drawing call
  std::uint64_t shownSum = 0;  // digest of the picture drawn last
  bool shown = false, stale = true;  // a picture is up; it must be drawn again
  std::uint64_t calls = 0;     // drawing calls issued, all frames
  bool trimDue = false;        // textures were dropped: give the heap back when idle

  double kx = 1, ky = 1;  // pixels per design unit
  const rt::Stage* stage_ = nullptr;  // the tree being drawn (for button looks)
  int outW = 0, outH = 0;               // the drawing area this frame, pixels
  std::vector<SDL_Rect> clips;

  Impl(SDL_Renderer* rr, fs::path art, fs::path font)
      : r(rr), artDir(std::move(art)), fontDir(std::move(font)) {
    if (TTF_Init() == 0) {
      ttfStarted = true;
    } else {
      warnOnce(warned, std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    std::error_code ec;
    if (fs::is_directory(fontDir, ec)) {
      for (const auto& e : fs::directory_iterator(fontDir, ec)) {
        auto ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".ttf" && ext != ".otf")) continue;
        fonts[e.path().stem().string()].file = e.path();
      }
    } else {
      warnOnce(warned, "no font folder " + fontDir.string());
    }
    if (fs::is_directory(artDir, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(artDir, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        auto rel = fs::relative(e.path(), artDir, ec);
        rel.replace_extension();
        Asset& a = assets[rel.generic_string()];
        a.file = e.path();
        a.bytes = fileBytes(a.file);
      }
    } else {
      warnOnce(warned, "no art folder " + artDir.string());
    }
  }

  ~Impl() {
    dropTextures(true);
    for (auto& [k, f] : ttf) TTF_CloseFont(f);
    for (auto& [k, f] : ttfOutline) TTF_CloseFont(f);
    if (ttfStarted) TTF_Quit();
  }

  void dropTextures(bool destroy) {
    for (auto& [k, t] : cache) {
      if (destroy) {
        if (t.tex) SDL_DestroyTexture(t.tex);
        if (t.glow) SDL_DestroyTexture(t.glow);
      }
    }
    cache.clear();
    for (auto& [name, a] : assets) a.rasters.clear();
    bytes = 0;
    stale = true;
  }

  // ---- art -------------------------------------------------------------------

  Font* loadFont(const std::string& name) {
    auto it = fonts.find(name);
    if (it == fonts.end()) return nullptr;
    Font& f = it->second;
    if (!f.loaded) {
      f.loaded = true;
      std::ifstream in(f.file, std::ios::binary);
      f.data.assign(std::istreambuf_iterator<char>(in), {});
      if (f.data.empty()) warnOnce(warned, "cannot read font " + f.file.string());
    }
    return f.data.empty() ? nullptr : &f;
  }

  Asset* findAsset(std::string_view name) {
    auto it = assets.find(name);
    if (it == assets.end()) {
      // Not seen by the folder scan (added later): look once more.
      fs::path file = artDir / (std::string(name) + ".svg");
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) {
        warnOnce(warned, "no artwork " + file.string());
        return nullptr;
      }
      Asset a;
      a.file = file;
      a.bytes = fileBytes(file);
      it = assets.emplace(std::string(name), std::move(a)).first;
    }
    return &it->second;
  }

  static std::string imageKey(std::string_view name, int pw, int ph) {
    return "I|" + std::string(name) + "|" + std::to_string(pw) + "x" + std::to_string(ph);
  }

  // Asks the workers for an image raster unless it is there, on its way or
  // known not to work. True when it is there.
  bool ask(const std::string& key, const Asset& a, int pw, int ph, bool urgent) {
    if (cache.count(key)) return true;
    if (failed.count(key)) return false;
    if (pending.count(key)) {
      if (urgent) workers.hurry(key);
      return false;
    }
    pending[key].srcBytes = a.bytes;
    workers.request(key, a.file, pw, ph, urgent);
    return false;
  }

  // Rasters the workers have finished become textures, for about
  // `budgetMs` (at least one per call).
  void collect(double budgetMs) {
    for (auto& d : workers.takeFinished()) {
      auto p = pending.find(d.key);
      if (p == pending.end() || p->second.made) continue;
      p->second.made = true;
      p->second.pixels = std::move(d.pixels);
      p->second.error = d.error.empty() ? "cannot rasterise " + d.key : d.error;
      ready.push_back(d.key);
    }
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    for (int n = 0; !ready.empty(); ++n) {
      if (n > 0 && (SDL_GetPerformanceCounter() - start) * 1000.0 / freq >= budgetMs) break;
      const std::string key = std::move(ready.front());
      ready.pop_front();
      auto p = pending.find(key);
      if (p == pending.end()) continue;
      Making mk = std::move(p->second);
      pending.erase(p);
      if (ahead.erase(key)) aheadDone += mk.srcBytes;
      if (!mk.pixels) {
        failed.insert(key);
        warnOnce(warned, mk.error);
        continue;
      }
      // "I|<asset>|<w>x<h>"
      const std::string name = key.substr(2, key.rfind('|') - 2);
      if (Tex* t = upload(key, std::move(mk.pixels))) {
        t->asset = name;
        if (Asset* a = findAsset(name)) a->rasters.insert(key);
      }
    }
  }

  // Pixels per design unit on the stage at its present size.
  void scaleFor(const rt::Stage& stage) {
    kx = stage.fullScreenWidth > 0 ? stage.fullScreenWidth / kCanvasW : 1;
    ky = stage.fullScreenHeight > 0 ? stage.fullScreenHeight / kCanvasH : 1;
  }

  void prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
    scaleFor(stage);
    collect(kUploadMs);
    for (const ArtNeed& n : needs) {
      if (n.width <= 0 || n.height <= 0) continue;
      Asset* a = findAsset(n.asset);
      if (!a) continue;
      const int pw = rasterSize(n.width * kx, 0), ph = rasterSize(n.height * ky, 0);
      const std::string key = imageKey(n.asset, pw, ph);
      if (ahead.count(key) || cache.count(key) || failed.count(key)) continue;
      const bool wasPending = pending.count(key) > 0;
      ask(key, *a, pw, ph, false);
      if (wasPending) continue;
      ahead.insert(key);
      aheadBytes += a->bytes;
    }
  }

  double prefetchedShare() {
    collect(kUploadMs);
    return aheadBytes == 0 ? 1.0 : double(aheadDone) / double(aheadBytes);
  }

  // ---- textures --------------------------------------------------------------

  Tex* upload(const std::string& key, SurfacePtr s) {
    if (!s || !r) return nullptr;
    // On the software renderer a streaming texture is a surface that can be
    // read back, so its pixels need no second copy for turns and glows.
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                       software ? SDL_TEXTUREACCESS_STREAMING
                                                : SDL_TEXTUREACCESS_STATIC,
                                       s->w, s->h);
    if (!t) {
      warnOnce(warned, std::string("cannot create a texture: ") + SDL_GetError());
      return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
    // A raster with no transparent pixel (a background) is copied, not
    // blended: on the software renderer a full-screen blend is most of a frame.
    bool opaque = s->format->format == SDL_PIXELFORMAT_ARGB8888;
    for (int y = 0; opaque && y < s->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        std::ptrdiff_t(y) * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if ((row[x] >> 24) != 0xFF) {
          opaque = false;
          break;
        }
    }
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Tex& e = cache[key];
    e.id = ++nextId;
    e.opaque = opaque;
    e.tex = t;
    e.w = s->w;
    e.h = s->h;
    e.lastUse = frame;
    e.derivable = s->format->format == SDL_PIXELFORMAT_ARGB8888;
    // Other renderers cannot give pixels back: a copy is kept of rasters small
    // enough to be a button, the only art that glows (a page's memory is short).
    if (!software && e.derivable && std::size_t(s->w) * s->h <= kKeptPixels) e.source = std::move(s);
    bytes += e.bytes();
    return &e;
  }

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

  Tex* find(const std::string& key) {
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    it->second.lastUse = frame;
    return &it->second;
  }

  // May the Prepare pass make a texture on this thread now (text, a rounded
  // fill, a turned raster, a glow)? Each is quick, but a new screen may want
  // many: past a few milliseconds the rest wait for the next frame (the frame
  // counts as waiting), so no frame grows long.
  bool mayMake() {
    if (pass != Pass::Prepare || unbounded) return true;
    const double ms = double(SDL_GetPerformanceCounter() - prepareStart) * 1000.0 /
                      double(SDL_GetPerformanceFrequency());
    if (ms < kMakeMs || made == 0) {
      ++made;  // (at least one a frame, however long the walk)
      return true;
    }
    ++missing;
    return false;
  }

  // The raster of an image at pw x ph. Missing, it is asked for; meanwhile
  // another size of the same art stands in (a zoom stays smooth), and with
  // none the frame waits (Prepare counts it).
  Tex* imageTex(const std::string& name, Asset& a, int pw, int ph) {
    const std::string key = imageKey(name, pw, ph);
    if (Tex* t = find(key); t || touchOnly) return t;
    if (ask(key, a, pw, ph, true)) return find(key);
    if (failed.count(key)) return nullptr;
    Tex* best = nullptr;
    for (const std::string& k : a.rasters) {
      Tex* t = find(k);
      if (t && (!best || std::abs(t->w - pw) < std::abs(best->w - pw))) best = t;
    }
    if (!best && pass == Pass::Prepare) ++missing;
    return best;
  }

  Tex* fillTex(int pw, int ph, double rx, double ry) {
    std::string key = "F|" + std::to_string(pw) + "x" + std::to_string(ph) + "|" +
                      std::to_string(std::lround(rx * 4)) + "|" + std::to_string(std::lround(ry * 4));
    if (Tex* t = find(key); t || touchOnly || !mayMake()) return t;
    return upload(key, roundedRect(pw, ph, rx, ry));
  }

  TTF_Font* font(const std::string& name, int px, int outline) {
    std::string use = name;
    if (!fonts.count(use)) {
      warnOnce(warned, "no font " + name + " in " + fontDir.string());
      if (fonts.count("Quicksand-Bold")) {
        use = "Quicksand-Bold";
      } else if (!fonts.empty()) {
        use = fonts.begin()->first;
      } else {
        return nullptr;
      }
    }
    auto& slot = outline ? ttfOutline[{use, px, outline}] : ttf[{use, px}];
    if (slot) return slot;
    Font* f = loadFont(use);
    if (!f || !ttfStarted) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
    slot = TTF_OpenFontRW(rw, 1, px);
    if (!slot) {
      warnOnce(warned, "cannot open font " + use + ": " + TTF_GetError());
      return nullptr;
    }
    if (outline) TTF_SetFontOutline(slot, outline);
    return slot;
  }

  static SDL_Color colorOf(std::uint32_t argb) {
    return {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
  }

  struct TextSpec {
    std::string text, font;
    std::uint32_t color, outline;
    rt::Align align;
  };

  // Renders text; multi-line text is aligned line by line.
  SurfacePtr renderText(const TextSpec& tf, int px, int outlinePx) {
    TTF_Font* f = font(tf.font, px, 0);
    if (!f) return nullptr;
    int wrapAlign = tf.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                    : tf.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT;
    bool multi = tf.text.find('\n') != std::string::npos;
    auto render = [&](TTF_Font* font, SDL_Color c) -> SDL_Surface* {
      if (multi) {
        TTF_SetFontWrappedAlign(font, wrapAlign);
        return TTF_RenderUTF8_Blended_Wrapped(font, tf.text.c_str(), c, 0);
      }
      return TTF_RenderUTF8_Blended(font, tf.text.c_str(), c);
    };
    SurfacePtr inner(render(f, colorOf(tf.color)));
    if (!inner) return nullptr;
    if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(inner.get(), SDL_PIXELFORMAT_ARGB8888, 0))
      inner.reset(conv);
    if (outlinePx <= 0) return inner;
    TTF_Font* fo = font(tf.font, px, outlinePx);
    if (!fo) return inner;
    SurfacePtr outer(render(fo, colorOf(tf.outline)));
    if (!outer) return inner;
    if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(outer.get(), SDL_PIXELFORMAT_ARGB8888, 0))
      outer.reset(conv);
    SDL_SetSurfaceBlendMode(inner.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect at{outlinePx, outlinePx, inner->w, inner->h};
    SDL_BlitSurface(inner.get(), nullptr, outer.get(), &at);
    return outer;
  }

  // ---- drawing ---------------------------------------------------------------
  //
  // Every call that puts pixels on the target goes through one of these: in
  // the Prepare pass they only add what they would do to the frame's digest.

  void mix(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) sum = (sum ^ p[i]) * 1099511628211ull;
  }
  template <typename... T>
  void note(const T&... v) {
    (mix(&v, sizeof v), ...);
  }

  void copy(const Tex& t, SDL_Texture* tex, const SDL_Rect* d, const SDL_FRect* df, double angle,
            const SDL_FPoint* centre, int flip, Uint8 a8, std::uint32_t rgb, SDL_BlendMode blend) {
    if (pass == Pass::Prepare) {
      note(t.id, tex == t.glow, t.glowRadius, t.glowPasses, t.glowStrength, angle, flip, a8, rgb,
           blend);
      if (d) note(*d);
      if (df) note(*df);
      if (centre) note(*centre);
      return;
    }
    ++calls;
    SDL_SetTextureBlendMode(tex, blend);
    SDL_SetTextureAlphaMod(tex, a8);
    SDL_SetTextureColorMod(tex, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
    if (df)
      SDL_RenderCopyExF(r, tex, nullptr, df, angle, centre, SDL_RendererFlip(flip));
    else if (flip)
      SDL_RenderCopyEx(r, tex, nullptr, d, 0, nullptr, SDL_RendererFlip(flip));
    else
      SDL_RenderCopy(r, tex, nullptr, d);
  }

  void fillRect(const SDL_Rect& d, std::uint32_t color, Uint8 a8) {
    if (pass == Pass::Prepare) {
      note(d, color, a8);
      return;
    }
    ++calls;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, Uint8(color >> 16), Uint8(color >> 8), Uint8(color), a8);
    SDL_RenderFillRect(r, &d);
  }

  void setClip() {
    if (pass == Pass::Prepare) {
      const SDL_Rect none{0, 0, -1, -1};
      note(clips.empty() ? none : clips.back());
      return;
    }
    if (clips.empty())
      SDL_RenderSetClipRect(r, nullptr);
    else
      SDL_RenderSetClipRect(r, &clips.back());
  }

  // Copies `t` (or its glow texture) so that it covers the local rectangle
  // `lr` under `m`.
  void blit(const Tex& t, SDL_Texture* tex, const Xf& m, rt::Rect lr, double alpha,
            std::uint32_t rgb, bool opaque = false) {
    Decomposed dc = decompose(m);
    if (dc.sx == 0 || dc.sy == 0 || lr.w <= 0 || lr.h <= 0) return;
    double u0 = dc.sx * lr.x, u1 = dc.sx * (lr.x + lr.w);
    double v0 = dc.sy * lr.y, v1 = dc.sy * (lr.y + lr.h);
    SDL_FRect dst{float(m.tx + std::min(u0, u1)), float(m.ty + std::min(v0, v1)),
                  float(std::abs(u1 - u0)), float(std::abs(v1 - v0))};
    int flip = (dc.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (dc.sy < 0 ? SDL_FLIP_VERTICAL : 0);
    const Uint8 a8 = Uint8(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    // Opaque rasters blend only when faded, or turned (their corners then
    // are outside the art).
    const SDL_BlendMode blend =
        opaque && a8 == 255 && dc.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (dc.angle == 0) {
      // Whole pixels, edges rounded: a raster drawn at its own size stays a
      // 1:1 copy (and the software renderer's fast path).
      int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
      int x1 = int(std::lround(dst.x + dst.w)), y1 = int(std::lround(dst.y + dst.h));
      if (x1 <= x0 || y1 <= y0) return;
      SDL_Rect d{x0, y0, x1 - x0, y1 - y0};
      copy(t, tex, &d, nullptr, 0, nullptr, flip, a8, rgb, blend);
      return;
    }
    SDL_FPoint centre{float(m.tx - dst.x), float(m.ty - dst.y)};
    copy(t, tex, nullptr, &dst, dc.angle, &centre, flip, a8, rgb, blend);
  }

  void drawGlow(Tex& t, const Xf& m, rt::Rect lr, double alpha, const rt::GlowFilter& g) {
    int radius = std::max(1, int(std::lround((g.blurX + g.blurY) / 4.0 * std::max(kx, ky))));
    int passes = std::clamp(g.quality, 1, 3);
    if (!t.glow || t.glowRadius != radius || t.glowPasses != passes ||
        t.glowStrength != g.strength) {
      if (t.glow) {
        SDL_DestroyTexture(t.glow);
        bytes -= std::size_t(t.glowW) * t.glowH * 4;
        t.glow = nullptr;
        t.glowW = t.glowH = 0;
      }
      if (!mayMake()) return;
      SurfacePtr gs;
      int pad = 0;
      withPixels(t, [&](const SDL_Surface& src) { gs = glowFrom(src, radius, passes, g.strength, pad); });
      if (!gs) return;
      t.glow = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, gs->w,
                                 gs->h);
      if (!t.glow) return;
      SDL_UpdateTexture(t.glow, nullptr, gs->pixels, gs->pitch);
      SDL_SetTextureBlendMode(t.glow, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t.glow, SDL_ScaleModeLinear);
      t.glowPad = pad;
      t.glowW = gs->w;
      t.glowH = gs->h;
      t.glowRadius = radius;
      t.glowPasses = passes;
      t.glowStrength = g.strength;
      bytes += std::size_t(gs->w) * gs->h * 4;
    }
    double ux = lr.w / t.w, uy = lr.h / t.h;
    rt::Rect gr{lr.x - t.glowPad * ux, lr.y - t.glowPad * uy, lr.w + 2 * t.glowPad * ux,
                lr.h + 2 * t.glowPad * uy};
    blit(t, t.glow, m, gr, alpha * double(g.color >> 24) / 255.0, g.color & 0xFFFFFF);
  }

  // The texture and local rectangle of a leaf, or null (nothing to draw).
  Tex* leafTex(const rt::DisplayObject& o, const Xf& m, rt::Rect& lr) {
    if (auto* im = dynamic_cast<const rt::Image*>(&o)) {
      if (im->width <= 0 || im->height <= 0 || im->asset.empty()) return nullptr;
      Asset* a = findAsset(im->asset);
      if (!a) return nullptr;
      Decomposed dc = decompose(m);
      int pw = rasterSize(im->width * kx, im->width * std::abs(dc.sx));
      int ph = rasterSize(im->height * ky, im->height * std::abs(dc.sy));
      lr = {0, 0, im->width, im->height};
      return imageTex(im->asset, *a, pw, ph);
    }
    if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
      if ((f->color >> 24) == 0 || f->width <= 0 || f->height <= 0) return nullptr;
      lr = {0, 0, f->width, f->height};
      double rad = std::max(0.0, f->radius);
      if (rad == 0) return fillTex(4, 4, 0, 0);
      int pw = rasterSize(f->width * kx, 0), ph = rasterSize(f->height * ky, 0);
      return fillTex(pw, ph, rad * pw / f->width, rad * ph / f->height);
    }
    if (auto* tf = dynamic_cast<const rt::TextField*>(&o)) {
      if (tf->text.empty() || tf->size <= 0) return nullptr;
      Decomposed dc = decompose(m);
      double base = std::max(kx, ky);
      double k = rasterSize(tf->size * base, tf->size * std::max(std::abs(dc.sx), std::abs(dc.sy))) /
                 tf->size;
      int px = std::clamp(int(std::lround(tf->size * k)), 1, 1000);
      int outlinePx = tf->outline ? std::max(1, int(std::lround(px * 0.08))) : 0;
      std::string key = "T|" + tf->font + "|" + std::to_string(px) + "|" + hex(tf->color) + "|" +
                        hex(tf->outline) + "|" + std::to_string(int(tf->align)) + "|" + tf->text;
      Tex* t = find(key);
      if (!t && (touchOnly || !mayMake())) return nullptr;
      if (!t) {
        t = upload(key, renderText(TextSpec{tf->text, tf->font, tf->color, tf->outline, tf->align},
                                   px, outlinePx));
        if (!t) return nullptr;
      }
      double w = t->w / k, h = t->h / k;
      double x = tf->align == rt::Align::Center  ? (tf->width - w) / 2
                 : tf->align == rt::Align::Right ? tf->width - w
                                                 : 0;
      lr = {x, (tf->height - h) / 2, w, h};
      return t;
    }
    return nullptr;
  }

  // A turned item on the software renderer. SDL would resample the raster on
  // every copy; instead the turned raster is made once per angle (in half
  // degrees) and drawn size, cached like any other, and copied straight.
  // A walk cycle turns each limb through a handful of angles, so after the
  // first cycle a frame is copies only.
  bool blitTurned(Tex& t, const Xf& m, const rt::Rect& lr, double alpha, std::uint32_t rgb) {
    if (!t.derivable || lr.w <= 0 || lr.h <= 0) return false;
    const Decomposed dc = decompose(m);
    const double angle = std::round(dc.angle * 2) / 2;
    const int w = int(std::lround(std::abs(dc.sx) * lr.w)), h = int(std::lround(std::abs(dc.sy) * lr.h));
    if (w <= 0 || h <= 0 || w > kMaxRaster || h > kMaxRaster) return false;
    const bool fx = dc.sx < 0, fy = dc.sy < 0;
    const std::string key = "R|" + std::to_string(t.id) + "|" + std::to_string(angle) + "|" +
                            std::to_string(w) + "x" + std::to_string(h) + (fx ? "|fx" : "") +
                            (fy ? "|fy" : "");
    Tex* turned = find(key);
    if (!turned) {
      if (!mayMake()) return true;  // (the frame waits for it)
      int ox = 0, oy = 0;
      SurfacePtr s;
      if (!withPixels(t, [&](const SDL_Surface& src) {
            s = turnRaster(src, lr, angle, (fx ? -1.0 : 1.0) * w / lr.w,
                           (fy ? -1.0 : 1.0) * h / lr.h, ox, oy);
          }))
        return false;
      if (!s) return false;
      turned = upload(key, std::move(s));
      if (!turned) return false;
      turned->derivable = false;
      turned->source.reset();
      turned->ox = ox;
      turned->oy = oy;
    }
    SDL_Rect d{int(std::lround(m.tx)) + turned->ox, int(std::lround(m.ty)) + turned->oy, turned->w,
               turned->h};
    copy(*turned, turned->tex, &d, nullptr, 0, nullptr, 0,
         Uint8(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)), rgb, SDL_BLENDMODE_BLEND);
    return true;
  }

  // Is the local box `b` under `m` (plus a margin for glows) outside what
  // can be seen? Culled items cost nothing: no raster, no copy (and no
  // rotation, which the software renderer does by resampling each time).
  bool culled(const rt::Rect& b, const Xf& m) const {
    SDL_Rect v = clips.empty() ? SDL_Rect{0, 0, outW, outH} : clips.back();
    return outside(b, m, rt::Rect{double(v.x), double(v.y), double(v.w), double(v.h)});
  }

  void drawLeaf(const rt::DisplayObject& o, const Xf& m, double alpha, const rt::GlowFilter* glow) {
    // (A container's own box is empty: it draws nothing here either way.)
    if (culled(o.localBounds(), m)) {
      // Out of view but on the screen (a panel waiting off the edge): its
      // textures count as in use, so the cache keeps them for when it slides in.
      if (pass == Pass::Prepare) {
        rt::Rect lr;
        touchOnly = true;
        leafTex(o, m, lr);
        touchOnly = false;
      }
      return;
    }
    if (auto* f = dynamic_cast<const rt::Fill*>(&o); f && !glow) {
      std::uint32_t ca = f->color >> 24;
      if (ca == 0) return;  // a hit area
      double a = alpha * ca / 255.0;
      Decomposed dc = decompose(m);
      if (f->radius <= 0 && dc.angle == 0) {
        rt::Point p0 = m.apply(0, 0), p1 = m.apply(f->width, f->height);
        int x0 = int(std::lround(std::min(p0.x, p1.x))), x1 = int(std::lround(std::max(p0.x, p1.x)));
        int y0 = int(std::lround(std::min(p0.y, p1.y))), y1 = int(std::lround(std::max(p0.y, p1.y)));
        if (x1 <= x0 || y1 <= y0) return;
        fillRect(SDL_Rect{x0, y0, x1 - x0, y1 - y0}, f->color,
                 Uint8(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
        return;
      }
    }
    rt::Rect lr;
    Tex* t = leafTex(o, m, lr);
    if (!t) return;
    if (glow) {
      drawGlow(*t, m, lr, alpha, *glow);
      return;
    }
    std::uint32_t rgb = 0xFFFFFF;
    if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
      rgb = f->color & 0xFFFFFF;
      alpha *= double(f->color >> 24) / 255.0;
    }
    if (software && decompose(m).angle != 0 && blitTurned(*t, m, lr, alpha, rgb)) return;
    blit(*t, t->tex, m, lr, alpha, rgb, t->opaque);
  }

  void drawNode(const rt::DisplayObject& o, const Xf& parent, double parentAlpha,
                const rt::GlowFilter* glow) {
    if (!o.visible) return;
    double alpha = parentAlpha * o.alpha;
    if (alpha <= 0.002) return;
    if (!glow && !o.filters.empty()) {
      for (const auto& g : o.filters) drawNode(o, parent, parentAlpha, &g);
    }
    Xf m = parent * localOf(o);
    if (o.buttonMode && stage_) m = m * buttonLook(o);
    drawLeaf(o, m, alpha, glow);
    if (o.children().empty()) return;
    bool clipped = o.clipChildren;
    if (clipped) {
      const rt::Rect& c = o.clipRect;
      auto [x0, y0, x1, y1] = screenBox(c, m);
      SDL_Rect cr{int(std::lround(x0)), int(std::lround(y0)), 0, 0};
      cr.w = int(std::lround(x1)) - cr.x;
      cr.h = int(std::lround(y1)) - cr.y;
      if (!clips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&cr, &clips.back(), &both)) both = {cr.x, cr.y, 0, 0};
        cr = both;
      }
      if (c.empty() || cr.w <= 0 || cr.h <= 0) return;  // nothing of the children shows
      clips.push_back(cr);
      setClip();
    }
    for (const auto& ch : o.children()) drawNode(*ch, m, alpha, glow);
    if (clipped) {
      clips.pop_back();
      setClip();
    }
  }

  // A button's own look of the pointer: a little larger under a mouse, a
  // little smaller while held down, about the middle of its drawn bounds.
  // Only the drawing changes; hit areas stay where the rules put them.
  Xf buttonLook(const rt::DisplayObject& o) const {
    double k = 1;
    if (stage_->isHeld(&o))
      k = 0.94;
    else if (stage_->hoverLooks && !stage_->pointerIsDown() && stage_->isHovered(&o))
      k = 1.04;
    if (k == 1) return Xf{};
    rt::Rect b = o.boundsIn(&o);
    double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    return {k, 0, 0, k, cx * (1 - k), cy * (1 - k)};
  }

  // Drops the least recently drawn textures not in this frame while over the
  // budget (by default four screens of the output's size).
  void evict() {
    const std::size_t limit =
        budget ? budget : std::size_t(4) * std::size_t(std::max(outW, 1)) * std::max(outH, 1) * 4;
    if (bytes <= limit) return;
    std::vector<std::unordered_map<std::string, Tex>::iterator> old;
    for (auto it = cache.begin(); it != cache.end(); ++it)
      if (it->second.lastUse < frame) old.push_back(it);
    std::sort(old.begin(), old.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : old) {
      if (bytes <= limit) break;
      Tex& t = it->second;
      bytes -= t.bytes();
      if (t.tex) SDL_DestroyTexture(t.tex);
      if (t.glow) SDL_DestroyTexture(t.glow);
      if (!t.asset.empty())
        if (auto a = assets.find(t.asset); a != assets.end()) a->second.rasters.erase(it->first);
      cache.erase(it);
      trimDue = true;
    }
  }

  // One pass over the tree.
  void walk(rt::Stage& stage, Pass p) {
    pass = p;
    clips.clear();
    stage_ = &stage;
    drawNode(stage, Xf{}, 1.0, nullptr);
    stage_ = nullptr;
    pass = Pass::Draw;
  }

  // Starts a frame: the scale, the target's size, finished art; then the
  // Prepare pass.
  void prepare(rt::Stage& stage, double uploadMs) {
    ++frame;
    prepareStart = SDL_GetPerformanceCounter();
    made = 0;
    scaleFor(stage);
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The drawing area: the logical size when the host letterboxes the
    // picture into a window of another size, else the whole target.
    SDL_RenderGetLogicalSize(r, &outW, &outH);
    if (outW <= 0 && SDL_GetRendererOutputSize(r, &outW, &outH) != 0) outW = outH = 1 << 20;
    collect(uploadMs);
    missing = 0;
    sum = 1469598103934665603ull;
    note(outW, outH, kx, ky);
    walk(stage, Pass::Prepare);
  }

  void drawPrepared(rt::Stage& stage) {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    walk(stage, Pass::Draw);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderFlush(r);  // an offscreen surface holds the frame from here on
    shownSum = sum;
    shown = true;
    stale = false;
    evict();
  }

  void draw(rt::Stage& stage) {
    unbounded = true;
    prepare(stage, kUploadMs);
    if (missing > 0 || !pending.empty()) {
      workers.waitIdle();
      prepare(stage, 1e9);  // (the same frame again, now with all of its art)
    }
    unbounded = false;
    drawPrepared(stage);
    trimNow();
  }

  // Gives the pages of dropped textures back to the system (it can take
  // milliseconds, so the loop does it on a frame with nothing to draw).
  void trimNow() {
    if (!trimDue) return;
    trimDue = false;
    trimHeap();
  }

  Frame update(rt::Stage& stage) {
    prepare(stage, kUploadMs);
    if (missing > 0) return Frame::Waiting;
    if (shown && !stale && sum == shownSum) {
      trimNow();
      return Frame::Unchanged;
    }
    drawPrepared(stage);
    return Frame::Drawn;
  }
};

Renderer::Renderer(SDL_Renderer* r, fs::path artDir, fs::path fontDir)
    : impl_(std::make_unique<Impl>(r, std::move(artDir), std::move(fontDir))) {}
Renderer::~Renderer() = default;

void Renderer::prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
  impl_->prefetch(stage, needs);
}
double Renderer::prefetchedShare() const { return impl_->prefetchedShare(); }
void Renderer::draw(rt::Stage& stage) { impl_->draw(stage); }
Renderer::Frame Renderer::update(rt::Stage& stage) { return impl_->update(stage); }
void Renderer::invalidate() { impl_->stale = true; }
void Renderer::present() { SDL_RenderPresent(impl_->r); }
std::uint64_t Renderer::drawCalls() const { return impl_->calls; }

bool Renderer::savePng(const fs::path& file) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(impl_->r, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
  if (!s) return false;
  SDL_RenderSetClipRect(impl_->r, nullptr);
  if (SDL_RenderReadPixels(impl_->r, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
    return false;
  return IMG_SavePNG(s.get(), file.c_str()) == 0;
}

void Renderer::setTarget(SDL_Renderer* r) {
  impl_->dropTextures(false);
  impl_->r = r;
}
SDL_Renderer* Renderer::target() const { return impl_->r; }
std::size_t Renderer::textureCount() const { return impl_->cache.size(); }
std::size_t Renderer::textureBytes() const { return impl_->bytes; }
void Renderer::setTextureBudget(std::size_t b) { impl_->budget = b; }

}  // namespace platform
