#pragma once
// The hub of the main scene: the one app state, the new-game / running-game decision at start, and
// the one-shot step of each state, run once per frame (refresh after a start or a return, death with
// its one-time grace, water change, photo, home level-up, reset by reloading the scene).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "sim/AppState.h"
#include "sim/BannerAds.h"

// Why the pet's life was last forgiven (the one-time grace), until the player has been told.
enum class Forgiven { None, Starved, DirtyWater };

class GrowManager;
class WaterManager;
class FoodManager;
class Player;

class AppManager : public engine::Component, public AppState {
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
    // The farewell scene shown behind the last goodbye (inactive until then).
    engine::Handle<engine::Object> farewell;
    Forgiven forgivenNow = Forgiven::None;

    bool isWatchMode = false;

private:
    void stepStartOrResume();
    void stepDie();
    void stepReset();
    void showFarewell();
    engine::Routine flashAfterCapture();
    // Photo: every button on the game's own screens is hidden for the capture, then shown again.
    std::vector<engine::Handle<engine::Object>> hiddenForPhoto;
    void showWaterChangeEndDialog();
    void showPoolLvUpDialog();
    void showDieDialog();
    void sendDayScreen(const std::string& prefix);

    engine::Handle<GrowManager> growManager;
    engine::Handle<WaterManager> waterManager;
    engine::Handle<FoodManager> foodManager;
    engine::Handle<Player> playerClass;
    engine::Handle<BannerAds> adManager;
};
