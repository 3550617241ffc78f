#pragma once
// The desktop game in a window: SDL2 video, sound, text and input around one GameApp.
#include <atomic>

struct CommandLine;
class ScriptRunner;

// Opens the window "Hoglet", runs the game (or the --script commands, with every frame drawn) until
// the window closes, the game quits or `stop` is set; answers the process exit code.
int runWindow(const CommandLine& commandLine, std::atomic<bool>& stop, void (*registerAll)(ScriptRunner&));
