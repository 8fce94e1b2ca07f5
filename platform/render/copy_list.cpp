// The frame's drawing calls (copy_list.h): recorded with their digest, then
// issued to the target in order.
#include "platform/render/copy_list.h"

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
  if (!glow) return t.id();
  std::uint64_t h = kFnvOffset;
  const GlowLook& g = t.glowLook();
  const std::uint64_t id = t.id();
  mixInto(h, &id, sizeof id);
  mixInto(h, &g.radius, sizeof g.radius);
  mixInto(h, &g.passes, sizeof g.passes);
  mixInto(h, &g.strength, sizeof g.strength);
  return h;
}

}  // namespace

void CopyList::begin(int w, int h, PixelScale scale) {
  calls_.clear();
  digest_ = kFnvOffset;
  note(w, h, scale.x, scale.y);
}

void CopyList::mix(const void* data, std::size_t n) { mixInto(digest_, data, n); }

CopyList::Call& CopyList::add(Call::Kind kind) {
  Call& c = calls_.emplace_back();
  c.kind = kind;
  return c;
}

void CopyList::seal(const Call& c) {
  note(c.kind);
  switch (c.kind) {
    case Call::Kind::Copy:
      note(c.art, c.turned, c.flip, c.a8, c.rgb, c.blend);
      if (c.turned)
        note(c.area, c.angle, c.centre);
      else
        note(c.rect);
      break;
    case Call::Kind::Fill:
      note(c.rect, c.rgb, c.a8);
      break;
    case Call::Kind::Clip:
      note(c.rect);
      break;
  }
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
  return c;
}

void CopyList::copy(const Texture& t, bool glow, const SDL_Rect& d, int flip, Uint8 a8,
                    std::uint32_t rgb, SDL_BlendMode blend) {
  Call& c = addCopy(t, glow, flip, a8, rgb, blend);
  c.rect = d;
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

void CopyList::clip(const SDL_Rect* r) {
  Call& c = add(Call::Kind::Clip);
  c.rect = r ? *r : SDL_Rect{0, 0, -1, -1};
  seal(c);
}

std::size_t CopyList::issue(SDL_Renderer* r) const {
  std::size_t issued = 0;
  for (const Call& c : calls_) {
    switch (c.kind) {
      case Call::Kind::Copy:
        ++issued;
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
        ++issued;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, Uint8(c.rgb >> 16), Uint8(c.rgb >> 8), Uint8(c.rgb), c.a8);
        SDL_RenderFillRect(r, &c.rect);
        break;
      case Call::Kind::Clip:
        SDL_RenderSetClipRect(r, c.rect.w < 0 ? nullptr : &c.rect);
        break;
    }
  }
  return issued;
}

}  // namespace platform
