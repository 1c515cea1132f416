// JavaScript the game is linked with (emcc --js-library).
mergeInto(LibraryManager.library, {
  // The pixel ratio the canvas is drawn at: the device's, but at most Module.maxPixelRatio (2 unless
  // the page says otherwise). The art is drawn for a 720 x 1280 screen (backgrounds at half that),
  // which a phone shows whole at ratio 2; at 3 only text edges would gain, for 2.25 times the
  // pixels to fill each frame. SDL asks this when the window opens and at each resize.
  emscripten_get_device_pixel_ratio: function () {
    var r = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(r, Module['maxPixelRatio'] || 2);
  },
});
