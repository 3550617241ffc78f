#pragma once
// On screens taller than 16:9 moves its rectangle's top edge 52 units down, clear of the notch.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class AutoFit : public engine::Component {
public:
    static constexpr float kTallRatio = 1.7777778f;
    static constexpr float kTopInset = 52;

    void start() override;

    engine::Handle<engine::UIRect> rect;
};
