#pragma once
// The video icon: follows the switch; once hidden it stays hidden for the scene.
#include "engine/Component.h"

class IsAdVideoImage : public engine::Component {
public:
    void update() override;
};
