// Text of the renderer: the fonts of the font folder (read on first use and
// opened with SDL_ttf per pixel size and outline width), a text field's words
// rendered to an ARGB raster (outlined when asked, multi-line text aligned
// line by line) and kept in the texture cache, and the field's words for the
// pointer in use (a mouse gets its own where they differ). Text is rendered
// at the larger of the two axis scales, cached by (words, font, size,
// colours, alignment; the font by a number, texture_key.h).
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/make_budget.h"
#include "platform/render/render_geometry.h"
#include "platform/render/svg_raster.h"
#include "platform/render/texture_cache.h"
#include "platform/render/warn_once.h"
#include "runtime/display_object.h"

namespace platform {

class TextRenderer {
 public:
  // Scans `fontDir` for .ttf/.otf fonts (named by file stem, "Lobster") and
  // starts SDL_ttf; trouble is told through `warn`, which must outlive it.
  TextRenderer(std::filesystem::path fontDir, WarnOnce& warn);
  // Closes the fonts and stops SDL_ttf (if started here).
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The texture of the words of `tf` drawn under `m` at `scale` (the mouse's
  // words when `mouse`), from `cache` or made now if `budget` allows; null
  // when there is nothing to draw or it is not made. `lr` becomes the local
  // rectangle it covers, placed in the field by its alignment.
  Texture* texture(const rt::TextField& tf, bool mouse, const Xf& m, PixelScale scale,
                   TextureCache& cache, MakeBudget& budget, rt::Rect& lr);

 private:
  struct Font {
    std::filesystem::path file;       // its file in the font folder
    std::vector<unsigned char> data;  // the file's bytes, once read (SDL_ttf reads from them)
    bool loaded = false;              // the file was read (data empty: it could not be)
  };
  // What a raster of text shows.
  struct TextSpec {
    std::string text, font;        // the words; the font's file stem
    std::uint32_t color, outline;  // 0xAARRGGBB of the letters and of their outline
    rt::Align align;               // of multi-line text, line by line
  };

  // The number of the font called `name` in texture keys (1, 2, ...: the
  // order the names were first asked for; known or not).
  std::uint64_t fontId(std::string_view name);
  // The font file called `name`, read on first use; null when unknown or unreadable.
  Font* loadFont(const std::string& name);
  // SDL_ttf's font `name` at `px` pixels (with an `outline` that many pixels wide,
  // 0: none), another font standing in for an unknown one; null when none opens.
  TTF_Font* font(const std::string& name, int px, int outline);
  // The opaque SDL colour of the colour of 0xAARRGGBB.
  static SDL_Color colorOf(std::uint32_t argb);
  // Renders text at `px` pixels, outlined `outlinePx` wide (0: not outlined).
  SurfacePtr rasterise(const TextSpec& tf, int px, int outlinePx);

  std::filesystem::path fontDir_;  // the .ttf/.otf files
  WarnOnce& warn_;                 // the renderer's warnings
  bool ttfStarted_ = false;        // SDL_ttf was started here (and is stopped here)
  std::map<std::string, Font, std::less<>> fonts_;                     // by file stem
  std::unordered_map<std::string, std::uint64_t, StringHash, std::equal_to<>> fontIds_;  // see fontId
  std::map<std::pair<std::string, int>, TTF_Font*> ttf_;               // (font, pixel size)
  std::map<std::tuple<std::string, int, int>, TTF_Font*> ttfOutline_;  // (font, size, outline)
};

}  // namespace platform
