// Functions of emscripten's runtime that the game's page code and SDL2's audio use, pulled into the
// link by name (hoglet_runtime_deps is called once at start and does nothing itself).
mergeInto(LibraryManager.library, {
  hoglet_runtime_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  hoglet_runtime_deps: function () {}
});
