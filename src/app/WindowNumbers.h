#pragma once
// The window's numbers from the settings file, each range-checked (engine/NumberSettings.h): what
// the window opens at, how fast its frame limiter runs and how much its picture cache may keep;
// and which renderer draws it (one of three names, checked the same way).
#include <cstdint>

namespace engine {
class Settings;
}

// Which of SDL's renderers draws the window (`window.renderer`): `auto` uses SDL's software
// renderer where the only OpenGL is a software one (it costs a fraction of the CPU and memory
// there) and OpenGL where a graphics driver is; `gl` and `software` choose.
enum class RendererChoice { Auto, Gl, Software };

struct WindowNumbers {
    int width = 450, height = 800;  // screen points
    double fps = 0;                 // frames per second; 0: the game's own rate (no window.fps set)
    uint64_t cacheMaxBytes = 0;     // the rasterised pictures kept on disk at most
    RendererChoice renderer = RendererChoice::Auto;
};

WindowNumbers windowNumbers(const engine::Settings& settings);
