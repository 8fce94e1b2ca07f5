// The frame's drawing calls (copy_list.h): recorded with their boxes, hashes
// and digest, then issued to the target in order.
#include "platform/render/copy_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Adds the bytes at `data` to `h`, eight at a time (each step of FNV-1a's
// kind is a bijection, so lists that differ in one value always differ).
void mixInto(std::uint64_t& h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kFnvPrime;
  }
  for (; n > 0; --n, ++p) h = (h ^ *p) * kFnvPrime;
}

// Which pixels a copy of `t` shows: its id, or for its halo the id and how
// the halo was made.
std::uint64_t artOf(const Texture& t, bool glow) {
  if (!glow) return t.art();
  std::uint64_t h = kFnvOffset;
  const GlowLook& g = t.glowLook();
  const std::uint64_t id = t.id();
  mixInto(h, &id, sizeof id);
  mixInto(h, &g.radius, sizeof g.radius);
  mixInto(h, &g.passes, sizeof g.passes);
  mixInto(h, &g.strength, sizeof g.strength);
  return h;
}

template <typename... T>
void noteInto(std::uint64_t& h, const T&... v) {
  (mixInto(h, &v, sizeof v), ...);
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The whole pixels a copy to `area` turned by `angle` about `centre` may
// touch (a pixel more on each side for the resampling's edge).
SDL_Rect turnedBox(const SDL_FRect& area, double angle, const SDL_FPoint& centre) {
  const double rad = angle * 3.14159265358979323846 / 180.0, cs = std::cos(rad), sn = std::sin(rad);
  const double cx = area.x + centre.x, cy = area.y + centre.y;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (double u : {double(area.x), double(area.x + area.w)})
    for (double v : {double(area.y), double(area.y + area.h)}) {
      const double x = cx + (u - cx) * cs - (v - cy) * sn, y = cy + (u - cx) * sn + (v - cy) * cs;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  auto whole = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
  const int l = whole(std::floor(x0)) - 1, t = whole(std::floor(y0)) - 1;
  return {l, t, whole(std::ceil(x1)) + 1 - l, whole(std::ceil(y1)) + 1 - t};
}

}  // namespace

std::uint64_t scaledArt(std::uint64_t art, int w, int h) {
  std::uint64_t s = kFnvOffset;
  noteInto(s, art, w, h);
  return s;
}

bool sameDrawing(const CopyList::Call& a, const CopyList::Call& b) {
  if (a.hash != b.hash || a.kind != b.kind || !sameRect(a.clip, b.clip) || a.a8 != b.a8 ||
      a.rgb != b.rgb)
    return false;
  if (a.kind == CopyList::Call::Kind::Fill) return sameRect(a.rect, b.rect);
  if (a.art != b.art || a.turned != b.turned || a.flip != b.flip || a.blend != b.blend) return false;
  if (!a.turned) return sameRect(a.rect, b.rect);
  return a.area.x == b.area.x && a.area.y == b.area.y && a.area.w == b.area.w &&
         a.area.h == b.area.h && a.angle == b.angle && a.centre.x == b.centre.x &&
         a.centre.y == b.centre.y;
}

void CopyList::begin(int w, int h, PixelScale scale) {
  calls_.clear();
  digest_ = kFnvOffset;
  w_ = w;
  h_ = h;
  scale_ = scale;
  clip_ = {0, 0, -1, -1};
  note(w, h, scale.x, scale.y);
}

bool CopyList::sameArea(const CopyList& o) const {
  return w_ == o.w_ && h_ == o.h_ && scale_.x == o.scale_.x && scale_.y == o.scale_.y;
}

void CopyList::mix(const void* data, std::size_t n) { mixInto(digest_, data, n); }

CopyList::Call& CopyList::add(Call::Kind kind) {
  Call& c = calls_.emplace_back();
  c.kind = kind;
  return c;
}

void CopyList::seal(Call& c) {
  c.clip = clip_;
  std::uint64_t h = kFnvOffset;
  noteInto(h, c.kind, c.clip);
  SDL_Rect touched = c.rect;
  switch (c.kind) {
    case Call::Kind::Copy:
      noteInto(h, c.art, c.turned, c.flip, c.a8, c.rgb, c.blend);
      if (c.turned) {
        noteInto(h, c.area, c.angle, c.centre);
        touched = turnedBox(c.area, c.angle, c.centre);
        c.exact = false;
        c.covers = false;
      } else {
        noteInto(h, c.rect);
      }
      break;
    case Call::Kind::Fill:
      noteInto(h, c.rect, c.rgb, c.a8);
      c.exact = true;
      c.covers = c.a8 == 255;
      break;
  }
  // What it may change: its pixels within its clip and the drawing area.
  SDL_Rect area{0, 0, w_, h_}, within{0, 0, 0, 0};
  if (c.clip.w >= 0 && !SDL_IntersectRect(&area, &c.clip, &area)) area = {0, 0, 0, 0};
  if (!SDL_IntersectRect(&touched, &area, &within)) within = {0, 0, 0, 0};
  c.box = within;
  c.hash = h;
  mix(&h, sizeof h);
}

CopyList::Call& CopyList::addCopy(const Texture& t, bool glow, int flip, Uint8 a8,
                                  std::uint32_t rgb, SDL_BlendMode blend) {
  Call& c = add(Call::Kind::Copy);
  c.tex = glow ? t.glow() : t.tex();
  c.art = artOf(t, glow);
  c.flip = flip;
  c.a8 = a8;
  c.rgb = rgb;
  c.blend = blend;
  c.srcW = glow ? t.glowW() : t.w();
  c.srcH = glow ? t.glowH() : t.h();
  return c;
}

void CopyList::copy(const Texture& t, bool glow, const SDL_Rect& d, int flip, Uint8 a8,
                    std::uint32_t rgb, SDL_BlendMode blend) {
  Call& c = addCopy(t, glow, flip, a8, rgb, blend);
  c.rect = d;
  c.exact = d.w == c.srcW && d.h == c.srcH && flip == 0;
  // A scaled copy that its clip does not cut shows what a copy of the
  // raster stretched to its size shows (SDL stretches it so, then copies;
  // cut, it would stretch the part within the clip).
  if (!glow && flip == 0 && !c.exact && (clip_.w < 0 || contains(clip_, d)))
    c.art = scaledArt(t.art(), d.w, d.h);
  // Unblended, a copy shows the raster alone (the walk copies only opaque
  // rasters so), scaled or not: it fills its whole destination.
  c.covers = blend == SDL_BLENDMODE_NONE;
  seal(c);
}

void CopyList::copyTurned(const Texture& t, bool glow, const SDL_FRect& d, double angle,
                          const SDL_FPoint& centre, int flip, Uint8 a8, std::uint32_t rgb,
                          SDL_BlendMode blend) {
  Call& c = addCopy(t, glow, flip, a8, rgb, blend);
  c.turned = true;
  c.area = d;
  c.angle = angle;
  c.centre = centre;
  seal(c);
}

void CopyList::fill(const SDL_Rect& d, std::uint32_t color, Uint8 a8) {
  Call& c = add(Call::Kind::Fill);
  c.rect = d;
  c.rgb = color;
  c.a8 = a8;
  seal(c);
}

void CopyList::clip(const SDL_Rect* r) { clip_ = r ? *r : SDL_Rect{0, 0, -1, -1}; }

std::size_t CopyList::coverFrom(const SDL_Rect& region) const {
  for (std::size_t i = calls_.size(); i-- > 0;)
    if (calls_[i].covers && contains(calls_[i].box, region)) return i;
  return calls_.size();
}

std::size_t CopyList::issue(SDL_Renderer* r, const SDL_Rect* region, std::size_t from) const {
  std::size_t issued = 0;
  bool clipKnown = false;
  SDL_Rect clipSet{0, 0, -1, -1};  // the target's clip (w < 0: none)
  for (std::size_t i = from; i < calls_.size(); ++i) {
    const Call& c = calls_[i];
    if (c.box.w <= 0 || c.box.h <= 0) continue;  // (clipped away)
    SDL_Rect clip = c.clip;
    if (region) {
      if (!SDL_HasIntersection(&c.box, region)) continue;
      if (clip.w < 0)
        clip = *region;
      else if (!SDL_IntersectRect(&c.clip, region, &clip))
        continue;
    }
    if (!clipKnown || !sameRect(clip, clipSet)) {
      SDL_RenderSetClipRect(r, clip.w < 0 ? nullptr : &clip);
      clipSet = clip;
      clipKnown = true;
    }
    ++issued;
    switch (c.kind) {
      case Call::Kind::Copy:
        SDL_SetTextureBlendMode(c.tex, c.blend);
        SDL_SetTextureAlphaMod(c.tex, c.a8);
        SDL_SetTextureColorMod(c.tex, Uint8(c.rgb >> 16), Uint8(c.rgb >> 8), Uint8(c.rgb));
        if (c.turned)
          SDL_RenderCopyExF(r, c.tex, nullptr, &c.area, c.angle, &c.centre,
                            SDL_RendererFlip(c.flip));
        else if (c.flip)
          SDL_RenderCopyEx(r, c.tex, nullptr, &c.rect, 0, nullptr, SDL_RendererFlip(c.flip));
        else
          SDL_RenderCopy(r, c.tex, nullptr, &c.rect);
        break;
      case Call::Kind::Fill:
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, Uint8(c.rgb >> 16), Uint8(c.rgb >> 8), Uint8(c.rgb), c.a8);
        SDL_RenderFillRect(r, &c.rect);
        break;
    }
  }
  return issued;
}

}  // namespace platform
