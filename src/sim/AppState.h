#pragma once
// The app's one state. The hub (AppManager) performs the one-shot step of the current state every
// frame; the managers read it and move the game on by writing it (starvation and bad water end the
// pet's life, the water change and the home level-up end their sequences). They reach it through
// this base, so they need nothing of the hub itself.
#include <cstdint>

enum class STATE : int32_t {
    NONE = 0,
    NEW,
    NEW_WAITING,
    START,
    RESUME,
    NORMAL,
    WAITING,
    CANT_UPDATE_WAITING,
    WATER_CHANGE,
    WATER_CHANGE_END,
    PICTURE,
    POOL_LV_UP,
    DIE,
    RESET
};

// Hunger and water do not refresh on their timers while the die dialog is open, the pet is dying or
// the game is being reset.
inline bool stopsTimedRefresh(STATE s) {
    return s == STATE::CANT_UPDATE_WAITING || s == STATE::DIE || s == STATE::RESET;
}

// "NONE", "NEW", ... as the enumeration spells them.
const char* stateName(STATE state);

// The state's holder; the app hub is the one in the main scene.
class AppState {
public:
    virtual ~AppState() = default;
    STATE state() const { return state_; }
    void setState(STATE state) { state_ = state; }

protected:
    STATE state_ = STATE::NONE;
};
