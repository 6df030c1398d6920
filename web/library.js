// The page's own answers to the module's questions, in place of emscripten's.
mergeInto(LibraryManager.library, {
  // Pixels of the canvas to a CSS pixel: the screen's ratio, capped by the game's quality level
  // (the game sets Module.pixelRatio). SDL sizes the canvas by it whenever the page resizes.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var screenRatio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    var ratio = Module['pixelRatio'];
    return ratio > 0 ? ratio : screenRatio;
  },
});
