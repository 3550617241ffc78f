// Functions of emscripten's runtime that the game's page code and SDL2's audio use, pulled into the
// link by name (hoglet_runtime_deps is called once at start and does nothing itself).
mergeInto(LibraryManager.library, {
  hoglet_runtime_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  hoglet_runtime_deps: function () {},

  // SDL2 gives its canvas the window's size times this ratio. The page answers it: the canvas as
  // shown, in CSS pixels per game pixel, times the screen's density up to 2 (page.js).
  emscripten_get_device_pixel_ratio: function () {
    if (Module.hoglet && Module.hoglet.pixelRatio) return Module.hoglet.pixelRatio();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  }
});
