#pragma once
// One delayed call in game time, run on a long-lived object so it fires even when the asker is gone.
#include <functional>

#include "engine/Component.h"

class InstantTimer : public engine::Component {
public:
    static InstantTimer* Instance();
    void Wait(float sec, std::function<void()> callback);

private:
    engine::Routine Delay(float sec, std::function<void()> callback);
};
