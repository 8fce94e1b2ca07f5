/*
 * Builds the items that symbol tables are made of, keeps symbols by name, and works out which
 * artworks a symbol can show and at what size. A builder sets only the payload that its kind
 * selects and leaves the rest at the defaults; frames() and frame() then narrow the span of a
 * finished item. imagesOf() walks down through nested placements, looking each symbol up by name.
 */
#include "runtime/library.h"

#include <cmath>
#include <set>

namespace rt {

Item image(std::string asset, double x, double y, double w, double h, std::string instance) {
  Item it;
  it.kind = Item::Kind::Image;
  it.instance = std::move(instance);
  it.at.x = x;
  it.at.y = y;
  it.image = {std::move(asset), w, h};
  return it;
}

Item fill(double x, double y, double w, double h, std::uint32_t argb, double radius,
          std::string instance) {
  Item it;
  it.kind = Item::Kind::Fill;
  it.instance = std::move(instance);
  it.at.x = x;
  it.at.y = y;
  it.fill = {w, h, argb, radius};
  return it;
}

Item text(std::string instance, double x, double y, TextItem item) {
  Item it;
  it.kind = Item::Kind::Text;
  it.instance = std::move(instance);
  it.at.x = x;
  it.at.y = y;
  it.text = std::move(item);
  return it;
}

Item place(std::string instance, std::string symbol, double x, double y, double scaleX,
           double scaleY) {
  Item it;
  it.kind = Item::Kind::Symbol;
  it.instance = std::move(instance);
  it.at.x = x;
  it.at.y = y;
  it.at.scaleX = scaleX;
  it.at.scaleY = scaleY;
  it.ref = {std::move(symbol)};
  return it;
}

Item frames(Item item, int from, int to) {
  item.from = from;
  item.to = to;
  return item;
}

Item frame(Item item, int f) { return frames(std::move(item), f, f); }

// Defining a name again assigns over the stored symbol, so a pointer got earlier from symbol()
// stays valid but then shows the new content.
void Library::define(std::string name, Symbol symbol) { symbols_[std::move(name)] = std::move(symbol); }

const Symbol* Library::symbol(std::string_view name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : &it->second;
}

std::vector<std::string> Library::names() const {
  std::vector<std::string> out;
  for (const auto& [n, s] : symbols_) out.push_back(n);
  return out;
}

namespace {
// Multiplies scales on the way down, without their sign, since mirroring does not change a drawn
// size: an image 10 wide in a symbol placed at scaleX -2, inside one placed at 3, is reported 60
// wide.
void collectImages(const Library& lib, std::string_view name, int from, int to, double sx,
                   double sy, std::set<ImageUse>& out, std::set<std::tuple<std::string, double, double>>& seen,
                   int depth) {
  const Symbol* sym = lib.symbol(name);
  // The scales are part of the key, so a symbol met at another size is walked again. A symbol that
  // contains itself at a changing scale never repeats a key; the depth limit ends that walk.
  if (!sym || depth > 32 || !seen.emplace(std::string(name), sx, sy).second) return;
  for (const Item& it : sym->items) {
    if (it.to < from || it.from > to) continue;
    const double ix = sx * std::abs(it.at.scaleX), iy = sy * std::abs(it.at.scaleY);
    if (it.kind == Item::Kind::Image && !it.image.asset.empty())
      out.insert({it.image.asset, it.image.width * ix, it.image.height * iy});
    else if (it.kind == Item::Kind::Symbol)
      collectImages(lib, it.ref.symbol, 1, INT_MAX, ix, iy, out, seen, depth + 1);
  }
}
}  // namespace

std::vector<ImageUse> Library::imagesOf(std::string_view name, int from, int to) const {
  std::set<ImageUse> out;
  std::set<std::tuple<std::string, double, double>> seen;
  collectImages(*this, name, from, to, 1, 1, out, seen, 0);
  return {out.begin(), out.end()};
}

}  // namespace rt
