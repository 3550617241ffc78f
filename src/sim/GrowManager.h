#pragma once
// The pet grows linearly with the real time since its adoption. Turns that time into a size, the size
// text (centimetres), the day count and the drawn scale (size over home level + 1), shows the
// home-change button once the pet has outgrown its home, and runs the move to the next home.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "sim/AppState.h"

class HomeLook;
class TimeManager;

class GrowManager : public engine::Component {
public:
    static constexpr float DEFAULT_SIZE = 1.0f;
    static constexpr float POOL_CHANGE_COND_SIZE = 6.5f;
    static constexpr float UPDATE_INTERVAL_SEC = 0.5f;
    static constexpr const char* poolLvSaveStringKey = "poolLv";

    void awake() override;
    void update() override;

    void updatePlayerSizeOnly() { _updatePlayerSize(); }
    void updatePlayerSizeAndDispDialog();
    void updateDayText();
    int getDay() { return _getDay(); }
    void incrementPoolLv();
    void reset();

    double _getCurrentPlayerSize();
    // size x 5 with group separators and six decimals, then "cm".
    static std::string _getSizeText(double size);
    int _getDay();
    void _updatePlayerSize();
    int poolLv() const;

    // Set up in the scene.
    engine::Handle<engine::Object> player;
    engine::Handle<engine::Text> dayText;
    engine::Handle<engine::Text> sizeText;
    engine::Handle<engine::Object> poolChangeButton;
    // The home background, drawn for the current home level.
    engine::Handle<engine::SpriteRenderer> homeSprite;
    // Shows the home of each level (its own picture, life and murk); without it the picture alone.
    engine::Handle<HomeLook> homeLook;

    float updateIntervalCount = 0;

private:
    engine::Routine _execIncrementPoolLv();

    engine::Handle<AppState> appManager;
    engine::Handle<TimeManager> timeManager;
};
