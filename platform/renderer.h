// Draws the runtime's display list with an SDL_Renderer, from textures only.
//
// Vector art is rasterised once per asset and size (librsvg) at the screen's
// real scale, so a frame is nothing but texture copies: the software renderer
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
// Textures belong to the SDL_Renderer: destroy this Renderer before it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>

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

  // Loads (parses and rasterises) assets and fonts for about budgetMs (at
  // least one file per call); true when everything is loaded. An asset drawn
  // before it was loaded is loaded on the spot.
  bool loadStep(double budgetMs);
  // Bytes of the source files (svg + fonts) loaded so far / in all.
  std::uint64_t bytesLoaded() const;
  std::uint64_t bytesTotal() const;

  // Clears to black and draws the whole tree (does not present).
  void draw(rt::Stage& stage);
  void present();
  // Writes the frame just drawn (call before present) as a PNG.
  bool savePng(const std::filesystem::path& file);
  // Draws with another SDL_Renderer from now on. Textures of the old one are
  // forgotten, not destroyed: destroying a renderer frees its textures.
  void setTarget(SDL_Renderer* r);
  SDL_Renderer* target() const;

  // Cache figures, for tests and tuning.
  std::size_t textureCount() const;
  std::size_t textureBytes() const;
  // Texture memory kept before the least recently drawn textures are dropped.
  void setTextureBudget(std::size_t bytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
