/*
 * Checks each frame whether the pellet has reached the mouth, then reports the meal to the food
 * manager and destroys itself.
 */
#include "sim/Food.h"

#include "engine/Math.h"
#include "engine/World.h"
#include "sim/FoodManager.h"

void Food::awake() {
    distance = 0.01f;
    if (auto* mouth = world().findObject("mouse_pos")) mousePosObj = mouth->handle();
}

void Food::update() {
    if (isStartDestroy) return;
    // The mouth is looked up again until found; without it the pellet cannot be eaten.
    if (!mousePosObj) {
        if (auto* mouth = world().findObject("mouse_pos")) mousePosObj = mouth->handle();
        if (!mousePosObj) return;
    }
    float d = engine::planarDistance(transform().position(), mousePosObj->transform().position());
    if (d < distance) {
        if (auto* manager = world().find<FoodManager>()) {
            // Eaten before unlisted, so the pellet is still listed when the player is notified.
            manager->EatFood();
            manager->MinusCurrentFood(object());
        }
        startRoutine(destroyAfterEating());
    }
}

engine::Routine Food::destroyAfterEating() {
    isStartDestroy = true;
    world().destroy(object());
    co_await engine::nextFrame();
}
