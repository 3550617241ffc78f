/*
 * Derives the pet's hunger from a stored value and the time since it was stored, and handles the
 * pellets that raise it. A timed refresh reads the value, shows it and sets the shared app state
 * to DIE at 0. Feeding goes through the same read, store and show steps, so value and moment are
 * always written together.
 */
#include "sim/FoodManager.h"

#include <algorithm>
#include <cmath>

#include "engine/CheckedCast.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/render/Tween.h"
#include "sim/Player.h"
#include "sim/SavedMoment.h"

void FoodManager::awake() {
    appManager = engine::handleOf(world().find<AppState>());
    playerClass = engine::handleOf(world().find<Player>());
}

void FoodManager::update() {
    updateIntervalCount += world().time().deltaTime;
    if (updateIntervalCount > UPDATE_INTERVAL_SEC) {
        // Returns without zeroing the counter, so the refresh comes on the first update after the
        // blocking state ends.
        if (appManager && stopsTimedRefresh(appManager->state())) return;
        updateIntervalCount = 0;
        updateFoodText();
    }
}

// With 70 stored 10000 s ago, 10000 / 345600 * 100 = 2.89 is cut to a drop of 2, giving 68. Only a
// changed value is stored: that restarts the clock so the same time is not subtracted twice, while
// an unchanged one keeps its old moment and lets part of a point build up.
int FoodManager::_getHungryParam() {
    double elapsed = SavedMoment::elapsedSeconds(world(), lastHungryParamUpdateDateSaveKey).value_or(0.0);
    int stored = world().prefs().getInt(hungryParamSaveKey, NEVER_STORED_VALUE);
    int drop = engine::clampedTo<int>(elapsed / SECONDS_FROM_FULL_TO_ZERO * 100.0);
    int value = std::max(stored - drop, 0);
    if (value != stored) _setSavedHungryParam(value);
    return value;
}

double FoodManager::getStarvingSeconds() {
    const int value = _getHungryParam();  // stores a lower value first, with a fresh moment
    const double elapsed =
        SavedMoment::elapsedSeconds(world(), lastHungryParamUpdateDateSaveKey).value_or(0.0);
    // A value of 70 stored 1000 s ago gives 70 * 3456 - 1000 = 240920 s. A moment in the future
    // counts as 0 s gone.
    return value * SECONDS_PER_POINT - std::max(elapsed, 0.0);
}

void FoodManager::_setSavedHungryParam(int num) {
    world().prefs().setInt(hungryParamSaveKey, std::clamp(num, 0, 100));
    SavedMoment::stamp(world(), lastHungryParamUpdateDateSaveKey);
}

void FoodManager::updateFoodText() {
    int value = _getHungryParam();
    // A clock set back can make the computed value pass 100: the label and meter show what a gauge can.
    int shown = std::clamp(value, 0, 100);
    if (auto* t = foodText.get()) t->text = std::to_string(shown) + "%";
    shownValue = shown;
    if (value <= 0 && appManager) appManager->setState(STATE::DIE);
}

void FoodManager::PostFood() {
    engine::World& w = world();
    float x = w.random().range(-2.2f, 2.2f);
    engine::Object* food = w.instantiate(foodTemplate);
    if (!food) {
        engine::Log::error("missing template: " + foodTemplate);
        return;
    }
    food->transform().localPosition = {x, 6, 0};
    food->transform().setRotationZ(transform().rotationZ());
    float y = w.random().range(-2.5f, 2.4f);
    // The pellet drops from y = 6 at constant speed; the longest fall, to -2.5, takes 8.5 / 15,
    // about 0.57 s.
    engine::Tween::moveYAtSpeed(*food, y, 15.0f, engine::Ease::Linear);
    food->setName("food");
    if (auto* pet = player.get()) food->transform().localScale = pet->transform().localScale;
    AddCurrentFood(*food);
}

void FoodManager::EatFood() {
    // Reading first takes off the hunger lost so far, then the points are added. The setter caps
    // the sum, so 95 becomes 100, not 105.
    _setSavedHungryParam(_getHungryParam() + POINTS_PER_PELLET);
    updateFoodText();
    if (playerClass) playerClass->FoodEatEnd();
}

void FoodManager::AddCurrentFood(engine::Object& foodObj) {
    foodObjList.push_back(foodObj.handle());
}

// Only takes the pellet off the list, without destroying it; one that is not listed is ignored.
void FoodManager::MinusCurrentFood(engine::Object& foodObj) {
    auto it = std::find_if(foodObjList.begin(), foodObjList.end(),
                           [&](const engine::Handle<engine::Object>& h) { return h.get() == &foodObj; });
    if (it != foodObjList.end()) foodObjList.erase(it);
}

void FoodManager::clearFood() {
    // Loops over a separate list of pointers, so a change to foodObjList during destruction cannot
    // upset the loop.
    for (engine::Object* pellet : GetFoodObjList()) world().destroy(*pellet);
    foodObjList.clear();
}

bool FoodManager::IsFoodExist() {
    return !GetFoodObjList().empty();
}

std::vector<engine::Object*> FoodManager::GetFoodObjList() {
    // A pellet removed with its scene is gone from the list too.
    std::erase_if(foodObjList, [](const engine::Handle<engine::Object>& h) { return !h; });
    std::vector<engine::Object*> out;
    for (auto& h : foodObjList) out.push_back(h.get());
    return out;
}
