#include "shell/AutoFit.h"

#include "engine/Log.h"
#include "engine/World.h"

void AutoFit::start() {
    const auto& screen = world().screen();
    if (screen.width() <= 0) return;
    float ratio = static_cast<float>(screen.height()) / static_cast<float>(screen.width());
    engine::Log::debug(std::to_string(ratio));
    // The rectangle's top-right offset (0, 52) in our y-down units: its top edge comes 52 units down.
    if (ratio > kTallRatio) {
        if (engine::UIRect* r = rect.get()) {
            r->offsetMax.x = 0;
            r->offsetMin.y = kTopInset;
        }
    }
}
