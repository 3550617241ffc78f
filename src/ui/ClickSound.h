#pragma once
// A soft click for every button the player presses (the home's own invisible tap area excepted).
#include "engine/Component.h"

class ClickSound : public engine::Component {
public:
    void start() override;
    void onDestroy() override;

private:
    int listener_ = 0;
};
