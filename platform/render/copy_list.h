// What a frame draws, as data: the drawing calls of one pass over the tree, in
// order (texture copies and solid fills, each with the clip it is drawn
// under), and a digest of them. The pass over the tree decides what to draw
// and writes it here; issue() is how it is drawn, the only place where a
// frame's pixels reach the target. Two lists with the same digest draw the
// same picture, so a frame whose digest equals that of the picture on screen
// need not be drawn; two lists that differ are compared call by call
// (damage.h) to redraw only where they differ.
//
// Each call knows the pixels it may change (its box: its destination within
// its clip and the drawing area), whether it is drawn alike under any clip
// (a 1:1 copy or a fill; SDL resamples a scaled or turned copy from where
// its clip starts), and whether it covers its box with opaque pixels (what
// lies under it there does not show).
//
// Units: pixels of the drawing area; angles in degrees, clockwise.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/render_geometry.h"
#include "platform/render/texture_cache.h"

namespace platform {

// What a copy of pixels `art` stretched to w x h shows (Texture::art): SDL's
// scaled copy of them, or a copy of a raster stretched so.
std::uint64_t scaledArt(std::uint64_t art, int w, int h);

class CopyList {
 public:
  // One drawing call.
  struct Call {
    enum class Kind : std::uint8_t {
      Copy,  // a texture copied to `rect`, or turned to `area`
      Fill,  // `rect` filled with colour `rgb` at alpha `a8`
    };
    Kind kind = Kind::Copy;
    SDL_Texture* tex = nullptr;    // Copy: the texture (valid while its frame is drawn)
    std::uint64_t art = 0;         // Copy: which pixels: the same value, the same pixels
    bool turned = false;           // Copy: to `area` turned by `angle` about `centre`
    SDL_Rect rect{0, 0, 0, 0};     // Copy unturned: the whole-pixel destination; Fill
    SDL_FRect area{0, 0, 0, 0};    // Copy turned: the destination before the turn
    double angle = 0;              // Copy turned: the turn, degrees clockwise
    SDL_FPoint centre{0, 0};       // Copy turned: the turn's centre, from area's corner
    int flip = 0;                  // Copy: SDL_RendererFlip bits
    int srcW = 0, srcH = 0;        // Copy: the texture's size, pixels
    Uint8 a8 = 255;                // Copy, Fill: alpha, 0-255
    std::uint32_t rgb = 0xFFFFFF;  // Copy: the tint; Fill: the colour (0xRRGGBB)
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // Copy: how it is combined
    SDL_Rect clip{0, 0, -1, -1};   // the clip it is drawn under (w < 0: not clipped)
    SDL_Rect box{0, 0, 0, 0};      // the pixels it may change (empty: none)
    bool exact = true;             // drawn alike under any clip containing its box's part
    bool covers = false;           // its box shows its own opaque pixels only
    std::uint64_t hash = 0;        // digest of what it draws (equal calls, equal hashes)

    // Do `a` and `b` draw the same pixels (the texture's address aside)?
    friend bool sameDrawing(const Call& a, const Call& b);
  };

  // Empties the list for a frame on a w x h drawing area at `scale` (both
  // part of the digest: the same calls on another area are another picture).
  void begin(int w, int h, PixelScale scale);

  // Copies `t` (its glow halo when `glow`) to `d`.
  void copy(const Texture& t, bool glow, const SDL_Rect& d, int flip, Uint8 a8, std::uint32_t rgb,
            SDL_BlendMode blend);
  // Copies `t` (its glow halo when `glow`) to `d` turned by `angle` about `centre`.
  void copyTurned(const Texture& t, bool glow, const SDL_FRect& d, double angle,
                  const SDL_FPoint& centre, int flip, Uint8 a8, std::uint32_t rgb,
                  SDL_BlendMode blend);
  // Fills `d` with 0xRRGGBB `color` at alpha a8.
  void fill(const SDL_Rect& d, std::uint32_t color, Uint8 a8);
  // Clips what follows to `r` (null: not clipped).
  void clip(const SDL_Rect* r);

  // The calls so far, in order.
  const std::vector<Call>& calls() const { return calls_; }
  // The digest of the area, the scale and every call so far (FNV-1a).
  std::uint64_t digest() const { return digest_; }
  // The drawing area, pixels, and its scale (as begun).
  int width() const { return w_; }
  int height() const { return h_; }
  PixelScale scale() const { return scale_; }
  // Do this list and `o` draw on the same area at the same scale?
  bool sameArea(const CopyList& o) const;

  // The first call to draw for `region`: the last one whose box covers all
  // of it opaquely (nothing before it shows there), or calls().size() when
  // none does (the region must be cleared first).
  std::size_t coverFrom(const SDL_Rect& region) const;
  // Issues the calls from `from` on `r`, each under its own clip: all of
  // them when `region` is null, else those whose box meets it, clipped to it
  // as well. Leaves the target clipped to the last call's clip. Returns the
  // copies and fills issued.
  std::size_t issue(SDL_Renderer* r, const SDL_Rect* region = nullptr, std::size_t from = 0) const;

 private:
  // Adds n bytes at `data` to the digest.
  void mix(const void* data, std::size_t n);
  template <typename... T>
  void note(const T&... v) {
    (mix(&v, sizeof v), ...);
  }
  // A new call of `kind` at the end, to be filled in and sealed.
  Call& add(Call::Kind kind);
  // A new copy of `t` (its glow halo when `glow`), its place to be filled in.
  Call& addCopy(const Texture& t, bool glow, int flip, Uint8 a8, std::uint32_t rgb,
                SDL_BlendMode blend);
  // Gives the filled-in call `c` its clip, box and hash, and adds it to the digest.
  void seal(Call& c);

  std::vector<Call> calls_;         // the frame's calls, in order
  std::uint64_t digest_ = 0;        // see digest
  int w_ = 0, h_ = 0;               // see width, height
  PixelScale scale_;                // see scale
  SDL_Rect clip_{0, 0, -1, -1};     // the clip of the calls added next (w < 0: none)
};

}  // namespace platform
