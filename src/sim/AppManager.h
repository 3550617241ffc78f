#pragma once
// The hub of the main scene: the one app state, the new-game / running-game decision at start, and
// the one-shot step of each state, run once per frame (refresh after a start or a return, death with
// its one-time grace, water change, photo, home level-up, reset by reloading the scene).
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "sim/BannerAds.h"

class GrowManager;
class WaterManager;
class FoodManager;
class Player;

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

// "NONE", "NEW", ... as the enumeration spells them.
// Hunger and water do not refresh on their timers while the die dialog is open, the pet is dying or
// the game is being reset.
inline bool stopsTimedRefresh(STATE s) {
    return s == STATE::CANT_UPDATE_WAITING || s == STATE::DIE || s == STATE::RESET;
}

const char* stateName(STATE state);

class AppManager : public engine::Component {
public:
    static constexpr const char* firstBootFlagSaveKey = "firstBootFlag";
    static constexpr const char* dieCountSaveKey = "DIE_COUNT_SAVE_KEY";
    static constexpr const char* reviewFlagSaveKey = "reviewFlag";
    static constexpr const char* requestPermissionSaveKey = "RequestPermission";
    static constexpr const char* PermissionString = "android.permission.WRITE_EXTERNAL_STORAGE";

    void awake() override;
    void start() override;
    void update() override;
    void onPause(bool paused) override;

    STATE state() const { return state_; }
    void setState(STATE state) { state_ = state; }

    // A new pet was created: the tutorial dialogs, clean water, NORMAL.
    void ShowNewDialog();
    void SetWatchMode(bool flag);
    // Schedules the reminders and quits.
    void QuitApp();
    void SetDialogNomralLabel();

    // The photo step of PICTURE, and the start of the capture.
    void Picture();
    void _takePicture();
    // The reminder notifications for the time the app is away.
    void _registerLocalNotifications();

    // Set up in the scene.
    engine::Handle<engine::Object> player;
    engine::Handle<engine::Object> uiCanvas;
    engine::Handle<engine::Object> buttons;
    engine::Handle<engine::Object> texts;
    engine::Handle<engine::Object> watchEndButton;

    bool isWatchMode = false;

private:
    void stepStartOrResume();
    void stepDie();
    void stepReset();
    void showWaterChangeEndDialog();
    void showPoolLvUpDialog();
    void showDieDialog();
    void sendDayScreen(const std::string& prefix);

    STATE state_ = STATE::NONE;
    engine::Handle<GrowManager> growManager;
    engine::Handle<WaterManager> waterManager;
    engine::Handle<FoodManager> foodManager;
    engine::Handle<Player> playerClass;
    engine::Handle<BannerAds> adManager;
};
