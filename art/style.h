// The interface's shared look: its colours and the labelled text item that
// every screen, button and panel uses. One place, so a colour or a label's
// style changes everywhere at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art/layout.h"
#include "runtime/library.h"

namespace art::style {

constexpr std::uint32_t kInk = 0xFF4A2340;  // the soft dark outline of the art
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kPink = 0xFFF04A82;
constexpr std::uint32_t kRose = 0xFFC02F63;
constexpr double kW = layout::kCanvasWidth, kH = layout::kCanvasHeight;

// A text item whose box is (x, y, w, h); the text is centred in the box unless
// `align` says otherwise. Design units and points of the canvas.
inline rt::Item label(std::string instance, double x, double y, double w, double h,
                      std::string text, double size, std::string font = "Lobster",
                      std::uint32_t color = kWhite, std::uint32_t outline = kInk,
                      rt::Align align = rt::Align::Center) {
  rt::TextItem t;
  t.font = std::move(font);
  t.size = size;
  t.color = color;
  t.outline = outline;
  t.align = align;
  t.width = w;
  t.height = h;
  t.text = std::move(text);
  return rt::text(std::move(instance), x, y, std::move(t));
}

// The same label with other words while the pointer is a mouse ("Click ..."
// where a finger reads "Tap ...").
inline rt::Item withMouseWords(rt::Item it, std::string mouseText) {
  it.text.mouseText = std::move(mouseText);
  return it;
}

// A symbol of still items (nothing plays), `frameCount` frames long.
inline rt::Symbol still(std::vector<rt::Item> items, int frameCount = 1) {
  rt::Symbol s;
  s.frames = frameCount;
  s.items = std::move(items);
  s.playing = false;
  return s;
}

// A small button (the HUD's, a close button): a finger's press reaches it over
// a square of a finger's size about its art, the art staying as it is.
inline rt::Symbol smallButton(rt::Symbol s) {
  s.touchTarget = true;
  return s;
}

// A glossy pill button (art w x h from ui_svg.py's pill: a 5-unit margin and a
// 9-unit lip below the body) with a label over the body, centred on its origin.
// `labelDx` moves the label right of the middle (room for an icon on the left).
inline rt::Symbol pillButton(const std::string& asset, double w, double h,
                             const std::string& text, double size, double labelDx = 0) {
  const double bodyMid = 5 + (h - 19) / 2 - h / 2;  // body centre, from the art's centre
  const double boxH = size * 1.5;
  return still({rt::image(asset, -w / 2, -h / 2, w, h),
                label("", -w / 2 + 12 + labelDx, bodyMid - boxH / 2, w - 24 - labelDx, boxH, text,
                      size)});
}

// A ribbon banner (620 x 124 art) with its title, from its top-left corner.
inline std::vector<rt::Item> ribbon(const std::string& asset, double x, double y,
                                    const std::string& text, double size = 50) {
  return {rt::image(asset, x, y, 620, 124), label("", x + 60, y + 6, 500, 88, text, size)};
}

}  // namespace art::style
