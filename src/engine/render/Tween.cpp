/*
 * Steps progress t_ between 0 and 1 by game time and writes the eased value to the object. The
 * play methods set the direction and restart the delay but keep t_, so replaying a finished tween
 * needs resetToBeginning first. lateUpdate advances t_, apply writes the value, and at either end
 * the tween stops, calls onFinished and may destroy itself.
 */
#include "engine/render/Tween.h"

#include <cmath>

#include "engine/PlayerSettings.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

namespace engine {

// Input is clamped, output is not: OutBack at 0.5 gives about 1.088, overshooting the target.
float ease(Ease e, float t) {
    t = clamp01(t);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        case Ease::OutBounce: {
            // Four arcs of one parabola, each shifted to its own low point: t 0.5 falls in the
            // second and gives about 0.766.
            const float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

void Tween::playForward() {
    forward_ = true;
    playing_ = true;
    waited_ = 0;
    apply();
}

void Tween::playReverse() {
    forward_ = false;
    playing_ = true;
    waited_ = 0;
    apply();
}

void Tween::resetToBeginning() {
    t_ = 0;
    apply();
}

void Tween::apply() {
    float k = ease(curve, t_);
    Transform& tr = transform();
    switch (property) {
        case Property::LocalPosition:
            tr.localPosition = from + (to - from) * k;
            break;
        case Property::LocalPositionY:
            tr.localPosition.y = lerp(from.x, to.x, k);
            break;
        case Property::LocalScale:
            tr.localScale = from + (to - from) * k;
            break;
        case Property::Alpha:
            if (auto* g = object().getComponent<CanvasGroup>()) g->alpha = lerp(from.x, to.x, k);
            break;
    }
}

void Tween::lateUpdate() {
    if (!playing_) return;
    float dt = world().time().deltaTime;
    // The frame that completes the delay does not move yet: delay 0.1 at 0.06 per frame waits two
    // frames.
    if (waited_ < delay) {
        waited_ += dt;
        return;
    }
    // Reduced motion: fades and scale tweens jump to their end (movements keep their pace).
    const bool decorative = property == Property::Alpha || property == Property::LocalScale;
    float step = duration > 0 ? dt / duration : 1.0f;
    if (decorative && player_settings::flag(world(), player_settings::kReducedMotion, false)) step = 1.0f;
    t_ = forward_ ? std::min(1.0f, t_ + step) : std::max(0.0f, t_ - step);
    apply();
    if ((forward_ && t_ >= 1.0f) || (!forward_ && t_ <= 0.0f)) {
        // Cleared before the callback, so onFinished can start this tween again.
        playing_ = false;
        if (onFinished) onFinished();
        if (destroyWhenDone) world().destroy(*this);
    }
}

Tween& Tween::moveYAtSpeed(Object& object, float targetY, float speed, Ease curveKind) {
    auto& tw = object.addComponent<Tween>();
    tw.property = Property::LocalPositionY;
    tw.from = {object.transform().localPosition.y, 0, 0};
    tw.to = {targetY, 0, 0};
    // From y 0 to 300 at speed 600 takes 0.5 seconds; zero speed jumps on the next update.
    tw.duration = speed > 0 ? std::abs(targetY - tw.from.x) / speed : 0;
    tw.curve = curveKind;
    tw.destroyWhenDone = true;
    tw.playForward();
    return tw;
}

}  // namespace engine
