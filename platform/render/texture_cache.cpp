// The texture cache (texture_cache.h): the art folder, image rasters asked of
// the worker threads and collected as textures, rounded-fill masks, glows,
// the byte budget and eviction (the screen's own textures last), and giving
// the heap back after a screen's worth of textures was dropped.
#include "platform/render/texture_cache.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/services/system.h"

namespace platform {

namespace fs = std::filesystem;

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

std::size_t Texture::bytes() const {
  return (std::size_t(w_) * h_ + std::size_t(glowW_) * glowH_) * 4 +
         (source_ ? std::size_t(source_->w) * source_->h * 4 : 0);
}

TextureCache::TextureCache(SDL_Renderer* target, fs::path artDir, WarnOnce& warn)
    : r_(target), artDir_(std::move(artDir)), warn_(warn) {
  if (const char* slow = std::getenv("SK_SLOW_RASTER_MS")) workers_.setDelay(std::atoi(slow));
  std::error_code ec;
  if (fs::is_directory(artDir_, ec)) {
    for (const auto& e : fs::recursive_directory_iterator(artDir_, ec)) {
      if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
      auto rel = fs::relative(e.path(), artDir_, ec);
      rel.replace_extension();
      addAsset(rel.generic_string(), e.path());
    }
  } else {
    warn_("no art folder " + artDir_.string());
  }
}

TextureCache::~TextureCache() { dropTextures(true); }

void TextureCache::setTarget(SDL_Renderer* r) {
  dropTextures(false);
  r_ = r;
}

void TextureCache::dropTextures(bool destroy) {
  for (auto& [k, t] : cache_) {
    if (destroy) {
      if (t.tex_) SDL_DestroyTexture(t.tex_);
      if (t.glow_) SDL_DestroyTexture(t.glow_);
    }
  }
  if (destroy)
    for (SDL_Texture* g : retired_) SDL_DestroyTexture(g);
  retired_.clear();
  transient_.clear();
  cache_.clear();
  ++epoch_;
  for (auto& [name, a] : assets_) a.rasters.clear();
  bytes_ = 0;
}

void TextureCache::beginFrame() {
  ++frame_;
  for (SDL_Texture* g : retired_) SDL_DestroyTexture(g);
  retired_.clear();
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // (Only the software renderer draws into the window's surface: asking an
  // accelerated one's window for it would make one.)
  SDL_Window* w = software_ ? SDL_RenderGetWindow(r_) : nullptr;
  const SDL_Surface* ws = w ? SDL_GetWindowSurface(w) : nullptr;
  opaqueFormat_ = ws && ws->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                     : SDL_PIXELFORMAT_ARGB8888;
}

TextureCache::Asset& TextureCache::addAsset(std::string name, fs::path file) {
  auto [it, added] = assets_.try_emplace(std::move(name));
  Asset& a = it->second;
  if (added) {
    assetById_.push_back(&a);
    a.id = std::uint32_t(assetById_.size());
  }
  a.bytes = fileBytes(file);
  a.file = std::move(file);
  return a;
}

TextureCache::Asset* TextureCache::findAsset(std::string_view name) {
  if (auto it = assets_.find(name); it != assets_.end()) return &it->second;
  // Not seen by the folder scan (added later): look once more.
  fs::path file = artDir_ / (std::string(name) + ".svg");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    warn_("no artwork " + file.string());
    return nullptr;
  }
  return &addAsset(std::string(name), std::move(file));
}

TextureKey TextureCache::imageKey(const Asset& a, int pw, int ph) {
  return TextureKey{.kind = TextureKey::Kind::Image, .w = pw, .h = ph, .of = a.id};
}

bool TextureCache::ask(const TextureKey& key, const Asset& a, bool urgent, bool pack) {
  if (cache_.count(key)) return true;
  if (failed_.count(key) || packed_.count(key)) return false;
  if (auto p = pending_.find(key); p != pending_.end()) {
    if (urgent) {
      p->second.pack = false;  // a frame waits for it: a texture once it is made
      workers_.hurry(p->second.job);
    }
    return false;
  }
  Making& mk = pending_[key];
  mk.srcBytes = a.bytes;
  mk.pack = pack;
  mk.job = a.file.string() + "@" + std::to_string(key.w) + "x" + std::to_string(key.h);
  jobs_.emplace(mk.job, key);
  workers_.request(mk.job, a.file, key.w, key.h, urgent);
  return false;
}

void TextureCache::collect(double budgetMs) {
  for (auto& d : workers_.takeFinished()) {
    auto j = jobs_.find(d.key);
    if (j == jobs_.end()) continue;
    const TextureKey key = j->second;
    jobs_.erase(j);
    auto p = pending_.find(key);
    if (p == pending_.end() || p->second.made) continue;
    p->second.made = true;
    p->second.pixels = std::move(d.pixels);
    p->second.error = d.error.empty() ? "cannot rasterise " + d.key : d.error;
    ready_.push_back(key);
  }
  const Uint64 start = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  for (int n = 0; !ready_.empty(); ++n) {
    if (n > 0 && (SDL_GetPerformanceCounter() - start) * 1000.0 / freq >= budgetMs) break;
    const TextureKey key = ready_.front();
    ready_.pop_front();
    auto p = pending_.find(key);
    if (p == pending_.end()) continue;
    Making mk = std::move(p->second);
    pending_.erase(p);
    if (ahead_.erase(key)) aheadDone_ += mk.srcBytes;
    if (!mk.pixels) {
      failed_.insert(key);
      warn_(mk.error);
      continue;
    }
    if (mk.pack) {
      PackedRaster packed = PackedRaster::pack(*mk.pixels);
      if (packed.w() > 0 && packedBytes_ + packed.bytes() <= kPackedBudget) {
        packedBytes_ += packed.bytes();
        packed_.emplace(key, std::move(packed));
      }
      continue;
    }
    adopt(key, std::move(mk.pixels));
  }
}

Texture* TextureCache::adopt(const TextureKey& key, SurfacePtr pixels) {
  Texture* t = upload(key, std::move(pixels));
  if (t) t->shown_ = false;  // made ahead, or for a frame to come: found when drawn
  if (t && key.of >= 1 && key.of <= assetById_.size()) {
    t->asset_ = std::uint32_t(key.of);
    assetById_[key.of - 1]->rasters.insert({key.w, key.h});
  }
  return t;
}

Texture* TextureCache::unpackKept(const TextureKey& key) {
  auto it = packed_.find(key);
  if (it == packed_.end()) return nullptr;
  // Kept after it is unpacked: the texture may be dropped and needed again.
  Texture* t = adopt(key, it->second.unpack());
  if (t) ++unpacked_;
  return t;
}

void TextureCache::unpackNow(PixelScale scale, const std::vector<Renderer::ArtNeed>& needs) {
  for (const Renderer::ArtNeed& n : needs) {
    const auto a = assets_.find(std::string_view(n.asset));
    if (a == assets_.end()) continue;
    const int pw = rasterSize(n.width * scale.x, 0), ph = rasterSize(n.height * scale.y, 0);
    const TextureKey key = imageKey(a->second, pw, ph);
    if (cache_.count(key)) continue;
    // Made for the frames to come: the next frame's eviction leaves it.
    if (Texture* t = unpackKept(key)) t->lastUse_ = frame_ + 1;
  }
}

void TextureCache::keepPacked(PixelScale scale, const std::vector<Renderer::ArtNeed>& needs) {
  collect(kUploadMs);
  for (const Renderer::ArtNeed& n : needs) {
    if (n.width <= 0 || n.height <= 0 || packedBytes_ >= kPackedBudget) continue;
    Asset* a = findAsset(n.asset);
    if (!a) continue;
    const int pw = rasterSize(n.width * scale.x, 0), ph = rasterSize(n.height * scale.y, 0);
    const TextureKey key = imageKey(*a, pw, ph);
    if (pending_.count(key)) continue;
    ask(key, *a, false, true);
  }
}

void TextureCache::prefetch(PixelScale scale, const std::vector<Renderer::ArtNeed>& needs) {
  collect(kUploadMs);
  for (const Renderer::ArtNeed& n : needs) {
    if (n.width <= 0 || n.height <= 0) continue;
    Asset* a = findAsset(n.asset);
    if (!a) continue;
    const int pw = rasterSize(n.width * scale.x, 0), ph = rasterSize(n.height * scale.y, 0);
    const TextureKey key = imageKey(*a, pw, ph);
    if (ahead_.count(key) || cache_.count(key) || failed_.count(key) || packed_.count(key)) continue;
    const bool wasPending = pending_.count(key) > 0;
    ask(key, *a, false);
    if (wasPending) continue;
    ahead_.insert(key);
    aheadBytes_ += a->bytes;
  }
}

double TextureCache::prefetchedShare() {
  collect(kUploadMs);
  return aheadBytes_ == 0 ? 1.0 : double(aheadDone_) / double(aheadBytes_);
}

Texture* TextureCache::upload(const TextureKey& key, SurfacePtr s, SDL_Point corner,
                              bool transient, std::uint64_t art) {
  if (!s || !r_) return nullptr;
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
  // On the software renderer a streaming texture is a surface that can be
  // read back, so its pixels need no second copy for turns and glows. An
  // opaque one takes the window's format (opaqueFormat: the same bytes).
  SDL_Texture* t = SDL_CreateTexture(
      r_, opaque && software_ ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888),
      software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, s->w, s->h);
  if (!t) {
    warn_(std::string("cannot create a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
  SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  sweepAt_ = 0;  // (it may be the screen's or not: evict looks again)
  auto [slot, added] = cache_.try_emplace(KeptKey(key));
  Texture& e = slot->second;
  if (!added) {  // (made again under its key: the old one goes)
    ++epoch_;
    bytes_ -= e.bytes();
    if (e.tex_) SDL_DestroyTexture(e.tex_);
    if (e.glow_) retired_.push_back(e.glow_);
    e = Texture{};
  }
  e.id_ = ++nextId_;
  e.art_ = art;
  e.opaque_ = opaque;
  e.tex_ = t;
  e.w_ = s->w;
  e.h_ = s->h;
  e.corner_ = corner;
  e.lastUse_ = frame_;
  e.shown_ = true;  // (made for a frame; art from the workers is not, see adopt)
  e.derivable_ = s->format->format == SDL_PIXELFORMAT_ARGB8888;
  // Other renderers cannot give pixels back: a copy is kept of rasters small
  // enough to be a button, the only art that glows (a page's memory is short).
  if (!software_ && e.derivable_ && std::size_t(s->w) * s->h <= kKeptPixels)
    e.source_ = std::move(s);
  bytes_ += e.bytes();
  if (transient) transient_.push_back(key);
  return &e;
}

Texture* TextureCache::find(const TextureKey& key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  use(it->second);
  return &it->second;
}

Texture* TextureCache::find(const TextureKey& key, TextureMemo& memo) {
  if (memo.tex && memo.epoch == epoch_ && memo.key == key) {
    use(*memo.tex);
    return memo.tex;
  }
  Texture* t = find(key);
  memo = {key, t, epoch_};
  return t;
}

Texture* TextureCache::image(std::string_view name, int pw, int ph, MakeBudget& budget,
                             ImageMemo* memo) {
  Asset* a = nullptr;
  if (memo && memo->asset != 0 && memo->name == name) {
    a = assetById_[memo->asset - 1];  // (artworks are never forgotten)
  } else {
    a = findAsset(name);
    if (!a) return nullptr;
    if (memo) *memo = {std::string(name), a->id, {}};
  }
  const TextureKey key = imageKey(*a, pw, ph);
  if (Texture* t = memo ? find(key, memo->found) : find(key); t || budget.held()) {
    // Out of view (a panel waiting off the edge, an onlooker about to walk
    // in): the loop's frames ask for its art ahead, off the frame and after
    // what frames wait for, so that it is there when the item comes in. (A
    // build without threads would make it in this frame: it waits until then.)
    if (!t && kWorkerThreads && !budget.unbounded()) ask(key, *a, false);
    return t;
  }
  if (Texture* t = unpackKept(key)) {
    t->shown_ = true;
    return t;
  }
  if (ask(key, *a, true)) return find(key);
  if (failed_.count(key)) return nullptr;
  Texture* best = nullptr;
  for (const auto& [w, h] : a->rasters) {
    Texture* t = find(imageKey(*a, w, h));
    if (t && (!best || std::abs(t->w_ - pw) < std::abs(best->w_ - pw))) best = t;
  }
  if (!best) budget.waitFor();
  return best;
}

Texture* TextureCache::fill(int pw, int ph, double rx, double ry, MakeBudget& budget,
                            TextureMemo* memo) {
  const TextureKey key{.kind = TextureKey::Kind::Fill,
                       .w = pw,
                       .h = ph,
                       .a = std::lround(rx * 4),
                       .b = std::lround(ry * 4)};
  if (Texture* t = memo ? find(key, *memo) : find(key); t || !budget.mayMake()) return t;
  return upload(key, roundedRect(pw, ph, rx, ry));
}

bool TextureCache::withPixels(Texture& t, const std::function<void(const SDL_Surface&)>& use) {
  if (!t.derivable_) return false;
  if (t.source_) {
    use(*t.source_);
    return true;
  }
  void* px = nullptr;
  int pitch = 0;
  if (!software_ || SDL_LockTexture(t.tex_, nullptr, &px, &pitch) != 0) return false;
  SurfacePtr view(
      SDL_CreateRGBSurfaceWithFormatFrom(px, t.w_, t.h_, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
  if (view) use(*view);
  SDL_UnlockTexture(t.tex_);
  return view != nullptr;
}

bool TextureCache::setGlow(Texture& t, SurfacePtr halo, int pad, const GlowLook& look) {
  dropGlow(t);
  if (!halo) return false;
  t.glow_ =
      SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, halo->w, halo->h);
  if (!t.glow_) return false;
  SDL_UpdateTexture(t.glow_, nullptr, halo->pixels, halo->pitch);
  SDL_SetTextureBlendMode(t.glow_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.glow_, SDL_ScaleModeLinear);
  t.glowPad_ = pad;
  t.glowW_ = halo->w;
  t.glowH_ = halo->h;
  t.glowLook_ = look;
  bytes_ += std::size_t(halo->w) * halo->h * 4;
  return true;
}

void TextureCache::dropGlow(Texture& t) {
  if (!t.glow_) return;
  retired_.push_back(t.glow_);
  bytes_ -= std::size_t(t.glowW_) * t.glowH_ * 4;
  t.glow_ = nullptr;
  t.glowW_ = t.glowH_ = 0;
}

void TextureCache::drop(Entry it) {
  Texture& t = it->second;
  bytes_ -= t.bytes();
  dropped_ += t.bytes();
  if (t.tex_) SDL_DestroyTexture(t.tex_);
  if (t.glow_) SDL_DestroyTexture(t.glow_);
  if (t.asset_ >= 1 && t.asset_ <= assetById_.size())
    assetById_[t.asset_ - 1]->rasters.erase({it->first.look.w, it->first.look.h});
  cache_.erase(it);
  ++epoch_;
}

void TextureCache::evict(int outW, int outH) {
  std::erase_if(transient_, [&](const TextureKey& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return true;
    if (it->second.lastUse_ == frame_) return false;
    drop(it);
    return true;
  });
  const std::size_t screen = std::size_t(std::max(outW, 1)) * std::size_t(std::max(outH, 1)) * 4;
  trimAt_ = screen;
  const std::size_t limit = budget_ ? budget_ : kBudgetScreens * screen;
  const std::size_t ceiling = budget_ ? budget_ : kCeilingScreens * screen;
  if (bytes_ <= limit) return;
  // Between the budget and the ceiling, only textures the screen has not
  // drawn go, and none of the screen's becomes such before sweepAt_ (or a
  // new texture, see upload).
  if (bytes_ <= ceiling && frame_ < sweepAt_) return;
  // Drawn from this frame on: the screen's.
  const std::uint64_t screens =
      std::max(screenFrom_, frame_ + 1 > kRecentFrames ? frame_ + 1 - kRecentFrames : 0);
  auto screensOwn = [&](const Texture& t) { return t.shown_ && t.lastUse_ >= screens; };
  std::vector<Entry> old;
  for (auto it = cache_.begin(); it != cache_.end(); ++it)
    if (it->second.lastUse_ < frame_) old.push_back(it);
  std::sort(old.begin(), old.end(),
            [](const auto& a, const auto& b) { return a->second.lastUse_ < b->second.lastUse_; });
  std::vector<Entry> own;  // the screen's, least recently drawn first
  for (auto it : old) {
    if (screensOwn(it->second))
      own.push_back(it);
    else if (bytes_ > limit)
      drop(it);
  }
  if (bytes_ <= limit) {
    sweepAt_ = 0;
    return;
  }
  std::size_t kept = 0;
  for (; kept < own.size() && bytes_ > ceiling; ++kept) drop(own[kept]);
  // Over the budget with the screen's own: the first frame one of them is
  // no longer the screen's (all that is left else is this frame's).
  sweepAt_ = (kept < own.size() ? own[kept]->second.lastUse_ : frame_) + kRecentFrames;
}

void TextureCache::newScreen() {
  screenFrom_ = frame_;
  sweepAt_ = 0;
}

bool TextureCache::trimNow() {
  if (dropped_ == 0 || dropped_ < trimAt_) return false;
  dropped_ = 0;
  ++trims_;
  trimHeap();
  return true;
}

}  // namespace platform
