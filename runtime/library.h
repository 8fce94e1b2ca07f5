// Symbols and classes: the data that builds clips by name.
//
// A symbol describes a clip's timeline as data: its frame count, labels and
// per-frame items (artwork, filled shapes, text fields, nested symbol instances
// with instance names). A class adds behaviour: a C++ subclass registered under
// the same name. Runtime::create(name) builds the class (or a plain Clip) and
// then fills it from the symbol of that name, so artwork and rules stay apart.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/display_object.h"

namespace rt {

class Clip;

struct Transform {
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
};

struct ImageItem {
  std::string asset;         // artwork name (art/<asset>.svg)
  double width = 0, height = 0;  // drawn size, design units
};
struct FillItem {
  double width = 0, height = 0;
  std::uint32_t color = 0;  // ARGB; 0x00000000 makes an invisible hit area
  double radius = 0;
};
struct TextItem {
  std::string font = "Quicksand-Bold";
  double size = 24;
  std::uint32_t color = 0xFF000000;
  Align align = Align::Left;
  double width = 200, height = 40;
  std::string text;
  std::uint32_t outline = 0;
  // The words while the pointer is a mouse ("Click" for "Tap"); empty: `text`.
  std::string mouseText;
};
struct SymbolRef {
  std::string symbol;  // a symbol (and class) name
};

struct Item {
  std::string instance;  // instance name, may be empty
  int from = 1, to = INT_MAX;  // frames on which the item exists
  Transform at;
  bool visible = true;
  bool mouseEnabled = true;
  // Exactly one of these is used, by `kind`.
  enum class Kind { Image, Fill, Text, Symbol } kind = Kind::Image;
  ImageItem image;
  FillItem fill;
  TextItem text;
  SymbolRef ref;
};

struct Symbol {
  int frames = 1;
  std::vector<std::pair<std::string, int>> labels;
  std::vector<Item> items;  // back to front
  bool playing = true;      // whether a new instance starts playing
  // Where a playing instance goes on after its last frame (1: it loops whole;
  // a later frame plays the frames before it once, then loops the rest).
  int loopFrom = 1;
  // Class that gives instances their behaviour when no class carries the
  // symbol's own name (many artworks can share one behaviour).
  std::string base;
  // Instances are touch targets (DisplayObject::touchTarget): small buttons
  // that take a finger's presses around their art as well.
  bool touchTarget = false;
};

// Item builders, so that symbol tables read as a layout.
Item image(std::string asset, double x, double y, double w, double h, std::string instance = {});
Item fill(double x, double y, double w, double h, std::uint32_t argb, double radius = 0,
          std::string instance = {});
Item text(std::string instance, double x, double y, TextItem item);
Item place(std::string instance, std::string symbol, double x, double y, double scaleX = 1,
           double scaleY = 1);
// Restricts an item to frames [from, to].
Item frames(Item item, int from, int to);
Item frame(Item item, int f);

// An artwork a symbol shows: its asset and drawn size in the symbol's units
// (the scales of the placements on the way applied).
struct ImageUse {
  std::string asset;
  double width = 0, height = 0;
  bool operator<(const ImageUse& o) const {
    return std::tie(asset, width, height) < std::tie(o.asset, o.width, o.height);
  }
};

class Library {
 public:
  void define(std::string name, Symbol symbol);
  const Symbol* symbol(std::string_view name) const;
  bool has(std::string_view name) const { return symbol(name) != nullptr; }
  std::vector<std::string> names() const;
  // Every image that symbol `name` can show on its frames [from, to], and on
  // any frame of the symbols placed there (and theirs), each once. Children
  // that code adds at run time are not known here.
  std::vector<ImageUse> imagesOf(std::string_view name, int from = 1, int to = INT_MAX) const;

 private:
  std::map<std::string, Symbol, std::less<>> symbols_;
};

}  // namespace rt
