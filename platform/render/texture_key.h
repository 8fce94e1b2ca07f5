// The texture cache's keys: which look a texture holds, as a kind and a few
// integers (and, for text, its words), hashed as integers, so that finding
// the texture of a drawn item builds no string and formats no number. Two
// keys are equal exactly when every field is; a look that differs in any
// field (another size, angle, flip, colour, font or word) has another key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Finds std::string keys by a std::string_view, without a copy.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct TextureKey {
  enum class Kind : std::uint8_t {
    Image,     // an artwork's raster: `of` the artwork's id, w x h pixels
    Fill,      // a rounded fill's mask: w x h pixels, corner radii a, b in quarter pixels
    Text,      // `words` in font `of` at w pixels, aligned h (rt::Align), colours a, b
               // (0xAARRGGBB of the letters and of their outline)
    Mirrored,  // texture `of` (its Texture::id) flipped by `flip`
    Turned,    // texture `of` turned by `a` half degrees clockwise, drawn at w x h
               // pixels, flipped by `flip`
    Scaled,    // texture `of` stretched to w x h pixels
  };
  static constexpr std::uint8_t kFlipX = 1, kFlipY = 2;  // bits of `flip`

  Kind kind = Kind::Image;  // what the texture is made from
  std::uint8_t flip = 0;    // kFlipX: left to right, kFlipY: top to bottom
  std::int32_t w = 0, h = 0;  // see Kind
  std::int64_t a = 0, b = 0;  // see Kind
  std::uint64_t of = 0;       // the artwork, font or source texture (see Kind)
  std::string_view words;     // Text: the words, viewed (the cache keeps its own copy)

  friend bool operator==(const TextureKey&, const TextureKey&) = default;
};

// A key as the cache keeps it: its words its own.
struct KeptKey {
  explicit KeptKey(const TextureKey& k) : look(k), words(k.words) { look.words = {}; }
  // The key, its words viewing this one's.
  TextureKey key() const {
    TextureKey k = look;
    k.words = words;
    return k;
  }
  TextureKey look;    // every field but the words (whose view is empty)
  std::string words;  // Text: the words
};

struct TextureKeyHash {
  using is_transparent = void;
  std::size_t operator()(const TextureKey& k) const {
    std::uint64_t h = std::uint64_t(k.kind) | std::uint64_t(k.flip) << 8;
    auto mix = [&h](std::uint64_t v) {
      h = (h ^ v) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 31;
    };
    mix(std::uint64_t(std::uint32_t(k.w)) | std::uint64_t(std::uint32_t(k.h)) << 32);
    mix(std::uint64_t(k.a));
    mix(std::uint64_t(k.b));
    mix(k.of);
    if (!k.words.empty()) mix(std::hash<std::string_view>{}(k.words));
    return std::size_t(h);
  }
  std::size_t operator()(const KeptKey& k) const { return (*this)(k.key()); }
};

struct TextureKeyEq {
  using is_transparent = void;
  bool operator()(const TextureKey& x, const TextureKey& y) const { return x == y; }
  bool operator()(const KeptKey& x, const KeptKey& y) const { return x.key() == y.key(); }
  bool operator()(const KeptKey& x, const TextureKey& y) const { return x.key() == y; }
  bool operator()(const TextureKey& x, const KeptKey& y) const { return x == y.key(); }
};

}  // namespace platform
