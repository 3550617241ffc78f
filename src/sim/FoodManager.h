#pragma once
// The pet's hunger: a percentage that falls one point every 3456 s of real time, computed from the
// stored value and the moment it was stored. Owns the hunger text and the pellets in the home.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"
#include "sim/AppState.h"

class Player;

class FoodManager : public engine::Component {
public:
    static constexpr const char* lastHungryParamUpdateDateSaveKey = "lastHungryParamUpdateDate";
    static constexpr const char* hungryParamSaveKey = "hungryParam";
    static constexpr float UPDATE_INTERVAL_SEC = 1.0f;
    static constexpr int NEVER_STORED_VALUE = 70;
    static constexpr double SECONDS_FROM_FULL_TO_ZERO = 345600.0;
    static constexpr double SECONDS_PER_POINT = 3456.0;
    static constexpr int POINTS_PER_PELLET = 10;

    void awake() override;
    void update() override;

    int _getHungryParam();
    void _setSavedHungryParam(int num);
    bool isAlive() { return _getHungryParam() > 0; }
    void updateFoodText();
    double getHungryNoticeSeconds(int per) { return (_getHungryParam() - per) * SECONDS_PER_POINT; }
    // Seconds from now until the hunger reaches 0 (the pet starves) if nobody feeds it: the hunger's
    // points less the part of the current point already gone since the value was stored.
    double getStarvingSeconds();
    void reset() { _setSavedHungryParam(100); }
    void PostFood();
    void EatFood();
    void AddCurrentFood(engine::Object& foodObj);
    void MinusCurrentFood(engine::Object& foodObj);
    bool IsFoodExist();
    // The pellets still in the home, in the order they were dropped.
    std::vector<engine::Object*> GetFoodObjList();
    // Takes every pellet out of the home (the farewell empties it).
    void clearFood();

    // Set up in the scene.
    std::string foodTemplate = "Prefab/Food";
    engine::Handle<engine::Text> foodText;
    // The value the hunger text shows (-1 before the first refresh): what the pet's look follows.
    int shownValue = -1;
    engine::Handle<engine::Object> player;  // the pet's object (pellets take its scale)
    float updateIntervalCount = 0;

private:
    std::vector<engine::Handle<engine::Object>> foodObjList;
    engine::Handle<AppState> appManager;
    engine::Handle<Player> playerClass;
};
