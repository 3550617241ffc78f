#pragma once
// The water of the home dirties over seven days since the last change: a percentage text, one dirt
// object per ten points lost, death at 0, and the fade sequence of a water change.
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"
#include "sim/AppState.h"

class HomeLook;

class WaterManager : public engine::Component {
public:
    static constexpr const char* lastWaterChangeDateSaveKey = "lastWaterChangeDate";
    static constexpr float UPDATE_INTERVAL_SEC = 10.0f;
    static constexpr double SECONDS_FROM_CLEAN_TO_DEAD = 604800.0;

    void awake() override;
    void update() override;

    int _getWaterQuality();
    bool isAlive() { return _getWaterQuality() > 0; }
    void updateWaterColor();
    void changeWater();
    void SetWaterCleen();
    void reset();
    double getHalfWaterQualitySeconds();
    double getNearDeathWaterQualitySeconds();
    size_t dirtCount() const;
    // Takes the dirt out of the home (the farewell empties it); the next refresh brings back what
    // the water's quality calls for.
    void clearDirt();

    // Set up in the scene.
    std::string dirtTemplate = "Prefab/Dirt";
    engine::Handle<engine::Text> waterText;
    // The quality the water text shows (-1 before the first refresh).
    int shownValue = -1;
    float updateIntervalCount = 0;

private:
    engine::Routine _execChangeWater();
    double elapsedSinceChange();

    std::deque<engine::Handle<engine::Object>> sitList;
    engine::Handle<AppState> appManager;
    engine::Handle<HomeLook> homeLook;
};
