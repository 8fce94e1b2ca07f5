// Text of the renderer: fonts read from the font folder on first use, opened
// with SDL_ttf per pixel size (and outline width), and text rendered to an
// ARGB raster, outlined when asked, multi-line text aligned line by line.
#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/renderer_impl.h"

namespace platform {

Renderer::Impl::Font* Renderer::Impl::loadFont(const std::string& name) {
  auto it = fonts.find(name);
  if (it == fonts.end()) return nullptr;
  Font& f = it->second;
  if (!f.loaded) {
    // Set before the read, so a file that fails is tried once: later calls find `data` empty and
    // return null without touching the disk.
    f.loaded = true;
    std::ifstream in(f.file, std::ios::binary);
    f.data.assign(std::istreambuf_iterator<char>(in), {});
    if (f.data.empty()) warnOnce(warned, "cannot read font " + f.file.string());
  }
  return f.data.empty() ? nullptr : &f;
}

TTF_Font* Renderer::Impl::font(const std::string& name, int px, int outline) {
  std::string use = name;
  if (!fonts.count(use)) {
    warnOnce(warned, "no font " + name + " in " + fontDir.string());
    if (fonts.count("Quicksand-Bold")) {
      use = "Quicksand-Bold";
    } else if (!fonts.empty()) {
      // The map is sorted, so this is the first stem in name order. Caching under `use` lets
      // unknown names share one opened font.
      use = fonts.begin()->first;
    } else {
      return nullptr;
    }
  }
  // Outlined fonts have their own map because the outline is state of the TTF_Font itself; sharing
  // one would outline plain text too. A failed open leaves the slot null, so the next call tries
  // again.
  auto& slot = outline ? ttfOutline[{use, px, outline}] : ttf[{use, px}];
  if (slot) return slot;
  Font* f = loadFont(use);
  if (!f || !ttfStarted) return nullptr;
  // SDL reads these bytes in place for as long as the font is open, so `data` must not change or
  // be freed before the font is closed.
  SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
  slot = TTF_OpenFontRW(rw, 1, px);
  if (!slot) {
    warnOnce(warned, "cannot open font " + use + ": " + TTF_GetError());
    return nullptr;
  }
  if (outline) TTF_SetFontOutline(slot, outline);
  return slot;
}

SDL_Color Renderer::Impl::colorOf(std::uint32_t argb) {
  // Each cast keeps the low byte: 0x80FF8000 gives 255, 128, 0, and the 0x80 alpha is dropped.
  return {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), 255};
}

// Null only when the plain text cannot be rendered; if just the outline fails, the plain text is
// returned.
SurfacePtr Renderer::Impl::renderText(const TextSpec& tf, int px, int outlinePx) {
  TTF_Font* f = font(tf.font, px, 0);
  if (!f) return nullptr;
  int wrapAlign = tf.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                  : tf.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                 : TTF_WRAPPED_ALIGN_LEFT;
  bool multi = tf.text.find('\n') != std::string::npos;
  auto render = [&](TTF_Font* font, SDL_Color c) -> SDL_Surface* {
    if (multi) {
      // Alignment stays on the cached font, so it is set again before each wrapped render. Wrap
      // width 0 breaks lines only at newlines.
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
  // Blending keeps the outline visible where the inner raster is transparent.
  SDL_SetSurfaceBlendMode(inner.get(), SDL_BLENDMODE_BLEND);
  // The outline widens the raster on each side, so with outlinePx 2 the inner text starts at (2,
  // 2).
  SDL_Rect at{outlinePx, outlinePx, inner->w, inner->h};
  SDL_BlitSurface(inner.get(), nullptr, outer.get(), &at);
  return outer;
}

}  // namespace platform
