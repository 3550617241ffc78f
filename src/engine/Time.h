#pragma once
#include <cstdint>

namespace engine {

// The frame clock. Scaled ("game") time stops at time scale 0; unscaled and real time go on.
struct Time {
    float deltaTime = 0;          // scaled seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // unscaled seconds since start
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    int64_t frameCount = 0;
    float maximumDeltaTime = 0.3333f;  // a long stall counts as at most this much game time
};

}  // namespace engine
