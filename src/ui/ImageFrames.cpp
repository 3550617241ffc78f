/*
 * Turns unscaled running time into a looping frame number: with 4 frames at 2 fps, 2.5 seconds
 * give 5 % 4, frame 1.
 */
#include "ui/ImageFrames.h"

#include "engine/CheckedCast.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

void ImageFrames::update() {
    auto* image = object().getComponent<engine::Image>();
    if (!image || frames <= 0 || fps <= 0) return;
    time_ += world().time().unscaledDeltaTime;
    int frame = engine::clampedTo<int>(time_ * fps) % frames;
    if (frame == shown_) return;
    shown_ = frame;
    image->sprite = folder + "/" + std::to_string(frame);
}
