// Draws the runtime's display list with an SDL_Renderer, from textures only.
//
// Vector art is rasterised per asset and size (librsvg) at the screen's real
// scale, so a frame is nothing but texture copies: the software renderer
// would need 16 ms and more to draw the same shapes as geometry each frame.
// The screen scale is pixels per design unit, the stage's full-screen size over
// the 1280 x 810 canvas on each axis (1 until the first resize). An image's
// raster is (width * scaleX, height * scaleY) of that, so an item drawn at the
// plain canvas scale is a 1:1 copy; one drawn much larger (over 1.3 times)
// gets a larger raster, in 1.25 steps, so zooms stay crisp without a new
// raster every frame of a tween. Text is rendered at the larger of the two
// axis scales and cached by (text, font, size, colours, scale); rounded fills
// are cached white masks tinted by colour modulation; glows are blurred white
// copies of a raster's alpha, tinted, made once per raster.
//
// Art on demand: a raster is made when a frame first needs it, by worker
// threads (platform/render/raster_workers.h) that parse the file, rasterise it and
// free the document; the loop's frames also ask ahead, never waiting for it,
// for the art of items that wait out of view (a panel above the screen), so
// that it is there when they come in. Textures live in one cache with a byte
// budget: after a frame, the least recently drawn ones that this frame did
// not use are dropped while the cache is over budget, and made again if they
// are needed again.
//
// Frames: update() is the loop's call. It walks the tree once to find what the
// frame needs and a digest of every drawing call it would make. While art of
// the frame is still being made, nothing is drawn (Waiting: the previous
// picture stays up, the game runs on); a raster of the same art at another
// size stands in during a zoom. When the digest equals that of the picture
// on screen, nothing is drawn either (Unchanged). Otherwise, on the software
// renderer showing the picture 1:1, only the rectangles where the new copy
// list differs from the one on screen are redrawn (damage.h), with the same
// pixels a whole redraw gives, and present() puts only them into the window;
// in a letterboxed window and on an accelerated renderer the frame is drawn
// and presented whole. draw() always draws the whole frame, waiting for its
// art (screenshots, tests).
//
// Rasters: on the software renderer opaque art is kept in the pixel format
// of the window's surface (copied by rows, not converted pixel by pixel), and
// a scaled item gets a raster at its drawn size, made once per size
// (tree_walk.h), so that a frame is 1:1 copies.
//
// Textures belong to the SDL_Renderer: destroy this Renderer before it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/stage.h"

namespace platform {

class Renderer {
 public:
  // artDir holds <asset>.svg files (subfolders give "folder/asset" names);
  // fontDir holds the .ttf/.otf fonts, named by file stem ("Lobster").
  Renderer(SDL_Renderer* r, std::filesystem::path artDir, std::filesystem::path fontDir);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Art to make ahead of its first frame: an asset drawn at width x height
  // design units on `stage` at its present size (the preloader's progress
  // counts it).
  struct ArtNeed {
    std::string asset;
    double width = 0, height = 0;
  };
  void prefetch(const rt::Stage& stage, const std::vector<ArtNeed>& needs);
  // Share of the source bytes of everything prefetched that is made, 0..1
  // (1 when nothing was asked for; art that cannot be made counts as done).
  double prefetchedShare() const;
  // Art for a screen that may come (a level's scenery while its select
  // screen stands): made ahead and kept packed, at a tenth of its memory or
  // less and outside the texture budget, until a frame needs it; that frame
  // then has it without waiting for a raster.
  void keepPacked(const rt::Stage& stage, const std::vector<ArtNeed>& needs);
  // Makes textures now of the art among `needs` that is kept packed (a
  // screen that is about to come: the level whose button the mouse is on).
  void unpackNow(const rt::Stage& stage, const std::vector<ArtNeed>& needs);
  // Memory of the art kept packed, bytes, and the textures made from it so far.
  std::size_t packedBytes() const;
  std::size_t unpackedCount() const;

  // Clears to black and draws the whole tree, waiting for any art it needs
  // (does not present).
  void draw(rt::Stage& stage);
  // The loop's frame: draws (not presents) only when the picture changed and
  // all its art is made.
  enum class Frame {
    Drawn,      // a new picture is on the target: present it
    Unchanged,  // the same picture as the one drawn last: nothing was drawn
    Waiting,    // art of the new picture is still being made: nothing was drawn
  };
  Frame update(rt::Stage& stage);
  // The next update() draws even if nothing changed (the window lost its
  // pixels: exposed, resized).
  void invalidate();
  // Shows the frame drawn: on a software renderer's window only the
  // rectangles redrawn, else the whole target.
  void present();
  // Copies and fills issued to the target so far, every frame together
  // (a redrawn rectangle's clear counts as a fill).
  std::uint64_t drawCalls() const;
  // Pixels of the drawing area redrawn so far, every frame together.
  std::uint64_t redrawnPixels() const;
  // Whether the loop's frames redraw only what changed where the target
  // allows it (the default; SK_FULL_REDRAW set in the environment turns it
  // off): off, every drawn frame is drawn whole, to compare with.
  void setPartialRedraw(bool on);
  // Writes the frame just drawn (call before present) as a PNG.
  bool savePng(const std::filesystem::path& file);
  // Draws with another SDL_Renderer from now on. Textures of the old one are
  // forgotten, not destroyed: destroying a renderer frees its textures.
  void setTarget(SDL_Renderer* r);
  SDL_Renderer* target() const;

  // Cache figures, for tests and tuning.
  std::size_t textureCount() const;
  // Items the last drawn frame's walk keeps a memo of (one per item it drew).
  std::size_t drawSlotsInUse() const;
  std::size_t textureBytes() const;
  // Texture memory kept before the least recently drawn textures are dropped
  // (0, the default: four screens of the target's size, which what the
  // screen shown drew in its last 30 s may hold over, up to six).
  void setTextureBudget(std::size_t bytes);
  // The game shows another screen: the textures earlier frames drew are the
  // first to go when the cache is over its budget.
  void newScreen();
  // Rasters asked for and not yet made into textures.
  std::size_t rastersPending() const;
  // Each raster from now on takes at least `ms` milliseconds more, as on a
  // slow machine (tests; the variable SK_SLOW_RASTER_MS sets it for a run).
  void setRasterDelay(int ms);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
