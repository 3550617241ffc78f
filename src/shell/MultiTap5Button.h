#pragma once
// A hidden button that answers only the tenth tap in a row (taps at most 2 s apart): it then runs
// its own click handlers and opens the SDK's debug dialog.
#include <cstdint>

#include "engine/Component.h"
#include "engine/ui/UI.h"

namespace DAVAVUD {

class MultiTap5Button : public engine::Component {
public:
    static constexpr int32_t RequiredTapCount = 10;
    static constexpr float ResetTime = 2.0f;

    // A tap on the button: what the pointer reaches (the button's own click list is onClick).
    void Tap();
    engine::Event<> onClick;

    int32_t tapCount() const { return _tapCount; }

    void awake() override;

private:
    float _lastTap = 0;
    int32_t _tapCount = 0;
};

}  // namespace DAVAVUD
