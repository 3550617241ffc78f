#pragma once
// The window's numbers from the settings file, each range-checked (engine/NumberSettings.h): what
// the window opens at, how fast its frame limiter runs and how much its picture cache may keep.
#include <cstdint>

namespace engine {
class Settings;
}

struct WindowNumbers {
    int width = 450, height = 800;  // screen points
    double fps = 0;                 // frames per second; 0: the game's own rate (no window.fps set)
    uint64_t cacheMaxBytes = 0;     // the rasterised pictures kept on disk at most
};

WindowNumbers windowNumbers(const engine::Settings& settings);
