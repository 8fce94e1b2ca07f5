// Functions of the module's runtime that the page defines its own way.
//
// The drawing's pixel ratio: the device's, at most 2. SDL sizes the canvas
// (its CSS size times this ratio) and the stage gets that size, so every
// raster is made at most at twice the design scale on the screen; on a screen
// of a higher ratio the browser draws the canvas scaled up to the device's
// pixels, as most games in a page do. At a ratio of 3 that keeps 4/9 of the
// texture and canvas memory for a picture a phone's eye hardly tells apart.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    return Math.min((typeof devicePixelRatio == "number" && devicePixelRatio) || 1, 2);
  },
});
