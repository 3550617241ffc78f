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
#include "engine/ui/UI.h"
#include "sim/AppState.h"
#include "sim/BannerAds.h"

// Why the pet's life was last forgiven (the one-time grace), until the player has been told.
enum class Forgiven { None, Starved, DirtyWater };

class GrowManager;
class WaterManager;
class FoodManager;
class Player;
class Farewell;

class AppManager : public engine::Component, public AppState {
public:
    static constexpr const char* firstBootFlagSaveKey = "firstBootFlag";
    static constexpr const char* dieCountSaveKey = "DIE_COUNT_SAVE_KEY";
    static constexpr const char* reviewFlagSaveKey = "reviewFlag";
    static constexpr const char* requestPermissionSaveKey = "RequestPermission";
    static constexpr const char* PermissionString = "android.permission.WRITE_EXTERNAL_STORAGE";
    // The setting of what follows a saved photo: true (the default) offers the rewarded video, which
    // the player may take (the gift box of ui/PhotoOffer); false opens the video after every photo,
    // as the publisher's original flow did, with the "saved" toast once it ends.
    static constexpr const char* PHOTO_OFFER_SETTING = "ads.photoOffer";
    static bool PhotoOfferEnabled(const engine::World& world);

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
    // A restored save was stored (the transfer's restore): that pet is the one that lives on. A
    // death or a reset under way is not carried out; hunger and water that ran out are made good, as
    // the reset would have made them for a new pet.
    void OnPetRestored();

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
    // The farewell that plays when a pet leaves (its last death, or Start Over).
    engine::Handle<Farewell> farewell;
    Forgiven forgivenNow = Forgiven::None;

    bool isWatchMode = false;
    // A photo was saved (its file): what offers the rewarded video listens.
    engine::Event<const std::string&> onPhotoSaved;

private:
    void stepStartOrResume();
    void stepDie();
    void stepReset();
    // The reset itself, at the end of the farewell: the new pet's values, then the scene again.
    void resetNow();
    // The pet stays after all (a restored save): the farewell ends and the home is shown again.
    void keepRestoredPet();
    void revive();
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

    bool restored_ = false;          // a restored save was stored since this scene began
    bool dieDialogWaiting_ = false;  // the die dialog is up or waiting its turn
    bool farewellPlaying_ = false;   // the farewell has begun and the reset is to follow
};
