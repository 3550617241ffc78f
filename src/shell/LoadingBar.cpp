#include "shell/LoadingBar.h"

#include <algorithm>

void LoadingBar::setValue(float value) {
    value_ = std::clamp(value, 0.f, 1.f);
    if (engine::UIRect* r = fill.get()) {
        // The fill grows from the track's left edge.
        r->offsetMax.x = r->offsetMin.x + fullWidth * value_;
    }
}
