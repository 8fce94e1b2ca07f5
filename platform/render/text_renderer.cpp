// Text of the renderer (text_renderer.h): fonts read from the font folder on
// first use, opened with SDL_ttf per pixel size (and outline width), text
// rendered to an ARGB raster and kept in the texture cache.
#include "platform/render/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {

namespace fs = std::filesystem;

// Only file paths are gathered here; the bytes wait for loadFont. If TTF_Init fails, ttfStarted_
// stays false, so font() returns null and no text gets a texture.
TextRenderer::TextRenderer(fs::path fontDir, WarnOnce& warn)
    : fontDir_(std::move(fontDir)), warn_(warn) {
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    warn_(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  }
  std::error_code ec;
  if (fs::is_directory(fontDir_, ec)) {
    for (const auto& e : fs::directory_iterator(fontDir_, ec)) {
      auto ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".ttf" && ext != ".otf")) continue;
      // Files sharing a stem share one entry, and the one listed last supplies the path.
      fonts_[e.path().stem().string()].file = e.path();
    }
  } else {
    warn_("no font folder " + fontDir_.string());
  }
}

TextRenderer::~TextRenderer() {
  // Fonts must be closed before TTF_Quit and while the bytes in fonts_, which they read from,
  // still exist; members are destroyed only after this body.
  for (auto& [k, f] : ttf_) TTF_CloseFont(f);
  for (auto& [k, f] : ttfOutline_) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

Texture* TextRenderer::texture(const rt::TextField& tf, bool mouse, const Xf& m, PixelScale scale,
                               TextureCache& cache, MakeBudget& budget, rt::Rect& lr) {
  // The words for the pointer in use: a mouse gets its own where they differ.
  const std::string& words = tf.words(mouse);
  if (words.empty() || tf.size <= 0) return nullptr;
  Decomposed dc = decompose(m);
  double base = std::max(scale.x, scale.y);
  // k is raster pixels per field unit: if rasterSize gives 48 for a size of 24, k is 2 and px is
  // 48.
  double k =
      rasterSize(tf.size * base, tf.size * std::max(std::abs(dc.sx), std::abs(dc.sy))) / tf.size;
  int px = std::clamp(int(std::lround(tf.size * k)), 1, 1000);
  // The outline is 8% of the pixel size, at least one pixel: 50 gives 4, and 5 rounds to 0 but is
  // raised to 1.
  int outlinePx = tf.outline ? std::max(1, int(std::lround(px * 0.08))) : 0;
  // The outline's width needs no place in the key, since it follows from px and from whether the
  // outline colour is zero.
  const TextureKey key{.kind = TextureKey::Kind::Text,
                       .w = px,
                       .h = int(tf.align),
                       .a = tf.color,
                       .b = tf.outline,
                       .of = fontId(tf.font),
                       .words = words};
  Texture* t = cache.find(key);
  if (!t && !budget.mayMake()) return nullptr;
  if (!t) {
    t = cache.upload(
        key, rasterise(TextSpec{words, tf.font, tf.color, tf.outline, tf.align}, px, outlinePx));
    if (!t) return nullptr;
  }
  // Back from pixels to field units: 200 pixels at k = 2 are 100 units, which in a field 300 wide
  // start at 100 when centred and at 200 when right-aligned. Text wider than a centred field
  // sticks out equally on both sides.
  double w = t->w() / k, h = t->h() / k;
  double x = tf.align == rt::Align::Center  ? (tf.width - w) / 2
             : tf.align == rt::Align::Right ? tf.width - w
                                            : 0;
  lr = {x, (tf.height - h) / 2, w, h};
  return t;
}

std::uint64_t TextRenderer::fontId(std::string_view name) {
  if (auto it = fontIds_.find(name); it != fontIds_.end()) return it->second;
  // Numbers stay unique because entries are never removed from fontIds_.
  const std::uint64_t id = fontIds_.size() + 1;
  fontIds_.emplace(std::string(name), id);
  return id;
}

TextRenderer::Font* TextRenderer::loadFont(const std::string& name) {
  auto it = fonts_.find(name);
  if (it == fonts_.end()) return nullptr;
  Font& f = it->second;
  if (!f.loaded) {
    // Set before reading, so an unreadable file is tried only once.
    f.loaded = true;
    std::ifstream in(f.file, std::ios::binary);
    f.data.assign(std::istreambuf_iterator<char>(in), {});
    if (f.data.empty()) warn_("cannot read font " + f.file.string());
  }
  return f.data.empty() ? nullptr : &f;
}

TTF_Font* TextRenderer::font(const std::string& name, int px, int outline) {
  std::string use = name;
  if (!fonts_.count(use)) {
    warn_("no font " + name + " in " + fontDir_.string());
    if (fonts_.count("Quicksand-Bold")) {
      use = "Quicksand-Bold";
    } else if (!fonts_.empty()) {
      use = fonts_.begin()->first;
    } else {
      return nullptr;
    }
  }
  auto& slot = outline ? ttfOutline_[{use, px, outline}] : ttf_[{use, px}];
  if (slot) return slot;
  Font* f = loadFont(use);
  if (!f || !ttfStarted_) return nullptr;
  // The bytes are not copied, so f->data must stay unchanged while the font is open. The 1 below
  // hands rw to SDL_ttf to close.
  SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
  slot = TTF_OpenFontRW(rw, 1, px);
  if (!slot) {
    warn_("cannot open font " + use + ": " + TTF_GetError());
    return nullptr;
  }
  // The outline is a setting of the font object itself, hence the separate map from plain fonts.
  if (outline) TTF_SetFontOutline(slot, outline);
  return slot;
}

SDL_Color TextRenderer::colorOf(std::uint32_t argb) {
  return {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
}

SurfacePtr TextRenderer::rasterise(const TextSpec& tf, int px, int outlinePx) {
  TTF_Font* f = font(tf.font, px, 0);
  if (!f) return nullptr;
  int wrapAlign = tf.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                  : tf.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                 : TTF_WRAPPED_ALIGN_LEFT;
  bool multi = tf.text.find('\n') != std::string::npos;
  auto render = [&](TTF_Font* font, SDL_Color c) -> SDL_Surface* {
    if (multi) {
      // Set on every call, because fields with different alignments share the cached font. The
      // wrap width of 0 below breaks lines only at newlines.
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
  // From here on, a failed outline falls back to the plain letters.
  if (!fo) return inner;
  SurfacePtr outer(render(fo, colorOf(tf.outline)));
  if (!outer) return inner;
  if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(outer.get(), SDL_PIXELFORMAT_ARGB8888, 0))
    outer.reset(conv);
  SDL_SetSurfaceBlendMode(inner.get(), SDL_BLENDMODE_BLEND);
  // The outlined raster extends outlinePx beyond the letters at the left and top, so the letters
  // shift by that much to sit inside it: 4 pixels right and down for a width of 4.
  SDL_Rect at{outlinePx, outlinePx, inner->w, inner->h};
  SDL_BlitSurface(inner.get(), nullptr, outer.get(), &at);
  return outer;
}

}  // namespace platform
