// The pass over the tree that decides what a frame draws: once per frame it
// walks the display list, finds (or asks for, or makes within the frame's
// budget) every texture the frame needs, and writes every drawing call into
// the frame's CopyList. Items outside the view are not drawn: their textures
// only count as used (and their art is asked for ahead); a clipping item
// clips its children; a glow filter draws a blurred halo under its item; a
// button has its own look under the pointer.
//
// Each drawn item has a slot (its DisplayObject::drawSlot) in the walk's
// table of memos: the artwork and the textures it found in the last walk
// that drew it, by their keys. An item drawn as before finds them by a
// comparison of those keys, without hashing a name or a key; a memo is good
// only while the cache has dropped nothing since (TextureCache::epoch). Slots
// of items a walk did not draw are free for others after it, in the order
// they were given; what they found stays, so that an item that takes one
// (often the next instance of the same art: a clip's frame content made
// anew) finds its textures there when its keys are the same.
//
// On the software renderer every copy is a plain one: a mirrored item gets a
// mirrored raster, a turned item a raster turned here once per angle and
// size, and a scaled one a raster at its drawn size (plain_copy.cpp), since
// SDL's software renderer places a flipped or turned copy wrongly in a
// letterboxed window (it adds the bars' offset to the position before it
// scales) and resamples a turned or scaled one on every copy (and a scaled
// one from where its clip begins, so a redraw of a part of the picture would
// not match).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/render/copy_list.h"
#include "platform/render/make_budget.h"
#include "platform/render/render_geometry.h"
#include "platform/render/text_renderer.h"
#include "platform/render/texture_cache.h"
#include "runtime/display_object.h"
#include "runtime/stage.h"

namespace platform {

class TreeWalk {
 public:
  // Where a frame is drawn.
  struct View {
    PixelScale scale;  // pixels per design unit
    int w = 0, h = 0;  // the drawing area, pixels
  };

  // Textures come from `cache` and `text`, made within `budget`; all three
  // must outlive the walk.
  TreeWalk(TextureCache& cache, TextRenderer& text, MakeBudget& budget);

  // Walks `stage` onto `view`, writing the frame's calls into `out` (begun
  // here). What could not be made yet is counted by the budget.
  void run(const rt::Stage& stage, const View& view, CopyList& out);

  // Slots in use after the last walk: one per item it drew.
  std::size_t slotsInUse() const { return memos_.size() - freeSlots_.size(); }

 private:
  // What one drawn item found (see the top of this file).
  struct ItemMemo {
    const rt::DisplayObject* owner = nullptr;  // the item whose slot it is (null: free)
    std::uint64_t walk = 0;                    // the last walk that drew it
    ImageMemo image;                           // an image's artwork and raster
    TextureMemo fill;                          // a rounded fill's mask
    TextureMemo plain;                         // its mirrored or turned raster
    TextureMemo scaled;                        // its raster at the size drawn
  };
  // The memo of `o`, a slot given to it when it has none.
  ItemMemo& memoOf(const rt::DisplayObject& o);
  // Adds a copy of `tex` (t's texture, or its glow) covering the local
  // rectangle `lr` under `m`, at `alpha` (0..1) tinted by 0xRRGGBB `rgb`;
  // blended unless `opaque` and neither faded nor turned.
  void blit(Texture& t, bool glow, const Xf& m, rt::Rect lr, double alpha, std::uint32_t rgb,
            bool opaque = false);
  // Draws glow `g` of `t` (covering the local box `lr` under `m`), making its
  // halo when it is missing or its look changed.
  void drawGlow(Texture& t, const Xf& m, rt::Rect lr, double alpha, const rt::GlowFilter& g);
  // The texture and local rectangle of a leaf, or null (nothing to draw).
  Texture* leafTex(const rt::DisplayObject& o, const Xf& m, rt::Rect& lr);
  // On the software renderer, an item as a plain copy: a mirrored item gets
  // a mirrored raster (the same pixels flipped), a turned one a raster turned
  // (and mirrored) here once per angle, in half degrees, and drawn size, both
  // cached like any other and copied straight; a walk cycle turns each limb
  // through a handful of angles, so after the first cycle a frame is copies
  // only. Returns the texture to draw, with `m` and `lr` changed to draw it
  // unflipped and unturned (`t` itself, unchanged, when it needs neither or
  // cannot be made so); null when it is not made yet and may not be made in
  // this pass (the frame waits for it).
  Texture* plainCopyOf(Texture& t, Xf& m, rt::Rect& lr);
  // On the software renderer, the raster `t` at w x h pixels, made once the
  // item has been drawn at that size in two passes running (or in a draw
  // that waits for all of its art) and cached like the turned ones, so that
  // a scaled item is a 1:1 copy (SDL would resample it on every copy, and
  // from where the copy is clipped); its pixels are those of SDL's own
  // scaled copy (the same bilinear stretch). It is dropped after the first
  // drawn frame that does not use it. So a zoom's passing sizes, each drawn
  // once, make none and fill neither the cache nor the heap. Null while it
  // is not made (or would be larger than the drawing area): the scaled copy
  // stands in and the frame does not wait.
  Texture* scaledCopyOf(Texture& t, int w, int h);
  // Is the local box `b` under `m` (plus a margin for glows) outside what
  // can be seen? Culled items cost nothing: no raster, no copy.
  bool culled(const rt::Rect& b, const Xf& m) const;
  // Draws the item's own content (not its children) under `m`; with `glow`,
  // only that glow of it.
  void drawLeaf(const rt::DisplayObject& o, const Xf& m, double alpha, const rt::GlowFilter* glow);
  // Draws `o` and its children under `parent`: its filters' glows, then the
  // item, then the children (clipped when it clips them).
  void drawNode(const rt::DisplayObject& o, const Xf& parent, double parentAlpha,
                const rt::GlowFilter* glow);
  // A button's own look of the pointer: a little larger under a mouse, a
  // little smaller while held down, about the middle of its drawn bounds.
  // Only the drawing changes; hit areas stay where the rules put them.
  Xf buttonLook(const rt::DisplayObject& o) const;
  // Adds the clip of the innermost of `clips_` (none when empty).
  void setClip();

  TextureCache& cache_;               // textures and art
  TextRenderer& text_;                // text textures
  MakeBudget& budget_;                // what may be made in this pass
  const rt::Stage* stage_ = nullptr;  // the tree being walked (pointer looks, words)
  View view_;                         // the frame's scale and drawing area
  CopyList* out_ = nullptr;           // the frame's calls, while walking
  std::vector<SDL_Rect> clips_;       // clip rectangles of the enclosing items, innermost last
  // A raster at a size it was drawn at without a raster of its own (see scaledCopyOf).
  struct ScaledSize {
    std::uint64_t id = 0;  // the raster's Texture::id
    int w = 0, h = 0;      // the size drawn, pixels
    auto operator<=>(const ScaledSize&) const = default;
  };
  std::vector<ScaledSize> scaledNow_;     // this pass's
  std::vector<ScaledSize> scaledBefore_;  // the pass before's, sorted
  std::vector<ItemMemo> memos_;           // by slot - 1
  std::vector<std::uint32_t> freeSlots_;  // slots no item holds
  std::uint64_t walks_ = 0;               // walks run
  ItemMemo* item_ = nullptr;              // the memo of the item being drawn (null: none)
};

}  // namespace platform
