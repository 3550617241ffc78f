#pragma once
// The full-screen fade overlay: a colour drawn over everything, faded over scaled time.
#include "engine/Math.h"

namespace engine {

class ScreenFade {
public:
    // Fades from the current colour to `target` over `seconds` of game time (0 = at once).
    void fadeTo(Color target, float seconds);
    Color color() const { return current_; }
    bool fading() const { return elapsed_ < duration_; }
    void update(float deltaTime);

private:
    Color from_ = Color::clear();
    Color to_ = Color::clear();
    Color current_ = Color::clear();
    float duration_ = 0;
    float elapsed_ = 0;
};

}  // namespace engine
