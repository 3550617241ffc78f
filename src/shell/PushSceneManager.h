#pragma once
// The welcome scene of a first launch: after 0.1 s of game time the main scene opens.
#include <functional>

#include "engine/Component.h"

class PushSceneManager : public engine::Component {
public:
    void start() override;

private:
    engine::Routine delay(std::function<void()> callback);
};
