/*
 * Blends the overlay from its current colour to a target; a new fadeTo during a fade starts from
 * the colour reached so far.
 */
#include "engine/ScreenFade.h"

namespace engine {

void ScreenFade::fadeTo(Color target, float seconds) {
    from_ = current_;
    to_ = target;
    duration_ = seconds > 0 ? seconds : 0;
    elapsed_ = 0;
    if (duration_ == 0) current_ = target;
}

void ScreenFade::update(float deltaTime) {
    if (elapsed_ >= duration_) return;
    elapsed_ += deltaTime;
    float t = duration_ > 0 ? clamp01(elapsed_ / duration_) : 1.0f;
    current_ = lerp(from_, to_, t);
}

}  // namespace engine
