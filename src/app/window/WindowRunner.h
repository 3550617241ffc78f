#pragma once
// The desktop game in a window: SDL2 video, sound, text and input around one GameApp.
#include <atomic>

struct CommandLine;
class ScriptRunner;

// Opens the window "Hoglet", runs the game (or the --script commands, with every frame drawn) until
// the window closes, the game quits or `stop` is set; answers the process exit code.
int runWindow(const CommandLine& commandLine, std::atomic<bool>& stop, void (*registerAll)(ScriptRunner&));

#ifdef __EMSCRIPTEN__
// The same game as the page's per-frame callback: opens the canvas and the game, then hands the
// frames to the browser and does not return (the page lives on). Answers an exit code only when the
// game cannot start.
int runWindowInBrowser(const CommandLine& commandLine, void (*registerAll)(ScriptRunner&));
#endif
