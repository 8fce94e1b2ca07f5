// Art and the raster cache of the renderer: the art and font folders, image
// rasters asked of the worker threads and collected as textures, rounded-fill
// masks, the texture cache with its byte budget and eviction, and giving the
// heap back after textures are dropped.
#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/renderer_impl.h"
#include "platform/system.h"

namespace platform {

namespace {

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

void Renderer::Impl::warnOnce(std::set<std::string>& seen, const std::string& msg) {
  if (seen.insert(msg).second) std::fprintf(stderr, "renderer: %s\n", msg.c_str());
}

Renderer::Impl::Impl(SDL_Renderer* rr, fs::path art, fs::path font)
    : r(rr), artDir(std::move(art)), fontDir(std::move(font)) {
  if (const char* slow = std::getenv("SK_SLOW_RASTER_MS")) workers.setDelay(std::atoi(slow));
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

Renderer::Impl::~Impl() {
  dropTextures(true);
  for (auto& [k, f] : ttf) TTF_CloseFont(f);
  for (auto& [k, f] : ttfOutline) TTF_CloseFont(f);
  if (ttfStarted) TTF_Quit();
}

void Renderer::Impl::dropTextures(bool destroy) {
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

Renderer::Impl::Asset* Renderer::Impl::findAsset(std::string_view name) {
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

std::string Renderer::Impl::imageKey(std::string_view name, int pw, int ph) {
  return "I|" + std::string(name) + "|" + std::to_string(pw) + "x" + std::to_string(ph);
}

bool Renderer::Impl::ask(const std::string& key, const Asset& a, int pw, int ph, bool urgent) {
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

void Renderer::Impl::collect(double budgetMs) {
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

void Renderer::Impl::scaleFor(const rt::Stage& stage) {
  kx = stage.fullScreenWidth > 0 ? stage.fullScreenWidth / kCanvasW : 1;
  ky = stage.fullScreenHeight > 0 ? stage.fullScreenHeight / kCanvasH : 1;
}

void Renderer::Impl::prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs) {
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

double Renderer::Impl::prefetchedShare() {
  collect(kUploadMs);
  return aheadBytes == 0 ? 1.0 : double(aheadDone) / double(aheadBytes);
}

Renderer::Impl::Tex* Renderer::Impl::upload(const std::string& key, SurfacePtr s) {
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

Renderer::Impl::Tex* Renderer::Impl::find(const std::string& key) {
  auto it = cache.find(key);
  if (it == cache.end()) return nullptr;
  it->second.lastUse = frame;
  return &it->second;
}

Renderer::Impl::Tex* Renderer::Impl::imageTex(const std::string& name, Asset& a, int pw, int ph) {
  const std::string key = imageKey(name, pw, ph);
  if (Tex* t = find(key); t || touchOnly) {
    // Out of view (a panel waiting off the edge, an onlooker about to walk
    // in): the loop's frames ask for its art ahead, off the frame and after
    // what frames wait for, so that it is there when the item comes in. (A
    // build without threads would make it in this frame: it waits until then.)
    if (!t && aheadOutOfView()) ask(key, a, pw, ph, false);
    return t;
  }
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

bool Renderer::Impl::aheadOutOfView() const {
  return kWorkerThreads && touchOnly && pass == Pass::Prepare && !unbounded;
}

Renderer::Impl::Tex* Renderer::Impl::fillTex(int pw, int ph, double rx, double ry) {
  std::string key = "F|" + std::to_string(pw) + "x" + std::to_string(ph) + "|" +
                    std::to_string(std::lround(rx * 4)) + "|" + std::to_string(std::lround(ry * 4));
  if (Tex* t = find(key); t || touchOnly || !mayMake()) return t;
  return upload(key, roundedRect(pw, ph, rx, ry));
}

void Renderer::Impl::evict() {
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

void Renderer::Impl::trimNow() {
  if (!trimDue) return;
  trimDue = false;
  trimHeap();
}

}  // namespace platform
