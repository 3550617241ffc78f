#pragma once
// A food pellet: eaten when the pet's mouth comes within `distance` of it.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class Food : public engine::Component {
public:
    void awake() override;
    void update() override;

    float distance = 0.01f;
    bool isStartDestroy = false;

private:
    engine::Routine destroyAfterEating();
    engine::Handle<engine::Object> mousePosObj;
};
