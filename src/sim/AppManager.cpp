#include "sim/AppManager.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio/BgmManager.h"
#include "device/GoogleAnalytics.h"
#include "device/Notification.h"
#include "device/PhotoAlbum.h"
#include "device/QuietHours.h"
#include "device/ScreenShot.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ScreenFade.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "shell/AdManager.h"
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "shell/KelPrefs.h"
#include "shell/kel/CoreManager.h"
#include "shell/kel/ToolManager.h"
#include "sim/Farewell.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "sim/TimeManager.h"
#include "sim/WaterManager.h"
#include "text/StringMasterManager.h"

namespace {
// A toast of the string master's text of `key`, in the player's language.
void toast(const char* key) {
    // With no tool manager, for example while the game is ending, the toast is silently left out.
    if (auto* tools = Kel::ToolManager::Instance())
        tools->ShowToast(StringMasterManager::Instance()->Get(key));
}
}  // namespace

// Looks up the other managers once and keeps handles. One that is absent from the scene leaves its
// handle empty, which is why the steps below test each handle before using it.
void AppManager::awake() {
    engine::World& w = world();
    w.vSync = false;
    w.targetFrameRate = 60;
    growManager = engine::handleOf(w.find<GrowManager>());
    waterManager = engine::handleOf(w.find<WaterManager>());
    foodManager = engine::handleOf(w.find<FoodManager>());
    playerClass = engine::handleOf(w.find<Player>());
    adManager = engine::handleOf(w.find<BannerAds>());
}

// Chooses the first state from the saved flag: 1 means an earlier boot and gives START; otherwise
// the flag is written and the state is NEW. stepReset() puts the flag back to 0, so the reloaded
// scene takes the NEW path again.
void AppManager::start() {
    engine::Prefs& prefs = world().prefs();
    if (prefs.getInt(firstBootFlagSaveKey, 0) == 1) {
        state_ = STATE::START;
    } else {
        prefs.setInt(firstBootFlagSaveKey, 1);
        state_ = STATE::NEW;
    }
    if (auto* bgm = world().find<BgmManager>()) bgm->PlayCurrentBgm();
}

// The waiting states return at once and are left only when something else sets state_. The other
// cases are steps that move the state on, so they do not repeat each frame, except START and
// RESUME while the pet does not exist yet.
void AppManager::update() {
    switch (state_) {
        case STATE::NORMAL:
        case STATE::NONE:
        case STATE::NEW_WAITING:
        case STATE::WAITING:
        case STATE::CANT_UPDATE_WAITING:
            return;
        case STATE::NEW:
            state_ = STATE::NORMAL;
            if (album::enabled(world())) album::recordMilestone(world(), {.kind = "adoption", .day = 1});
            if (growManager) {
                growManager->updatePlayerSizeOnly();
                growManager->updateDayText();
            }
            if (waterManager) waterManager->updateWaterColor();
            if (foodManager) foodManager->updateFoodText();
            return;
        case STATE::START:
        case STATE::RESUME:
            stepStartOrResume();
            return;
        case STATE::WATER_CHANGE:
            // Set before the call, so a state chosen inside changeWater() is not overwritten.
            state_ = STATE::WAITING;
            if (waterManager) waterManager->changeWater();
            return;
        case STATE::WATER_CHANGE_END:
            showWaterChangeEndDialog();
            state_ = STATE::NORMAL;
            return;
        case STATE::PICTURE:
            Picture();
            return;
        case STATE::POOL_LV_UP:
            // Holds the machine until the player answers the dialog.
            state_ = STATE::WAITING;
            showPoolLvUpDialog();
            return;
        case STATE::DIE:
            stepDie();
            return;
        case STATE::RESET:
            stepReset();
            return;
    }
}

void AppManager::stepStartOrResume() {
    Notification::ResetAllLocalNotifications();
    // state_ is left as it is, so this step runs again next frame until the pet has a type.
    if (!playerClass || playerClass->GetPlayerType() == 0) return;  // the pet is not created yet
    // A missing manager counts as alive, so an incomplete scene does not kill the pet.
    bool waterAlive = waterManager ? waterManager->isAlive() : true;
    bool fed = foodManager ? foodManager->isAlive() : true;
    if (!waterAlive || !fed) {
        if (waterManager) waterManager->updateWaterColor();
        if (foodManager) foodManager->updateFoodText();
        state_ = STATE::DIE;
        return;
    }
    if (growManager) {
        // Only a cold start may show the growth dialog; a resume just updates the size. The test
        // has to come before state_ becomes NORMAL below.
        if (state_ == STATE::START)
            growManager->updatePlayerSizeAndDispDialog();
        else
            growManager->updatePlayerSizeOnly();
    }
    state_ = STATE::NORMAL;
    if (growManager) growManager->updateDayText();
    if (waterManager) waterManager->updateWaterColor();
    if (foodManager) foodManager->updateFoodText();
    sendDayScreen("/Boot/Day");
}

void AppManager::stepDie() {
    engine::Prefs& prefs = world().prefs();
    if (restored_) {
        // A restored save came in for this pet: it arrives alive, whatever this device's bowl and
        // water were at.
        revive();
        state_ = STATE::NORMAL;
        return;
    }
    if (!prefs.hasKey(dieCountSaveKey)) {
        // The first death since installation is forgiven; the card of what happened while the
        // player was away tells it.
        bool starved = foodManager && !foodManager->isAlive();
        forgivenNow = starved ? Forgiven::Starved : Forgiven::DirtyWater;
        prefs.setInt(dieCountSaveKey, 1);
        if (album::enabled(world()))
            album::recordMilestone(world(),
                                   {.kind = "forgiven", .day = growManager ? growManager->getDay() : 1});
        revive();
        state_ = STATE::NORMAL;
        return;
    }
    if (auto* canvas = uiCanvas.get()) canvas->setActive(false);
    if (auto* pet = player.get()) pet->setActive(false);
    if (waterManager) waterManager->updateWaterColor();
    if (foodManager) foodManager->updateFoodText();
    state_ = STATE::CANT_UPDATE_WAITING;
    // The emptied home, its quiet music and no ads under the goodbye.
    if (auto* f = farewell.get(); f && Farewell::Enabled(world())) f->Begin();
    // Found dead again (back from the background with the goodbye still open): one goodbye is enough.
    if (!dieDialogWaiting_) showDieDialog();
}

void AppManager::revive() {
    if (waterManager) waterManager->reset();
    if (foodManager) foodManager->reset();
    // A cold start that found the pet dead stopped before its first refresh: without this the
    // day label stayed empty (and hunger read 0%) although the pet lives on.
    if (growManager) growManager->updateDayText();
    if (waterManager) waterManager->updateWaterColor();
    if (foodManager) foodManager->updateFoodText();
}

void AppManager::OnPetRestored() {
    restored_ = true;
    bool underWay = state_ == STATE::DIE || state_ == STATE::CANT_UPDATE_WAITING || state_ == STATE::RESET ||
                    farewellPlaying_;
    bool spent = (foodManager && !foodManager->isAlive()) || (waterManager && !waterManager->isAlive());
    if (underWay || spent) revive();
    // The goodbye already under way stops; a goodbye still open ends the same way when closed.
    if (farewellPlaying_) keepRestoredPet();
}

void AppManager::keepRestoredPet() {
    farewellPlaying_ = false;
    if (auto* f = farewell.get()) f->End();
    if (auto* canvas = uiCanvas.get()) canvas->setActive(true);
    if (auto* pet = player.get()) pet->setActive(true);
    state_ = STATE::NORMAL;
    if (growManager) growManager->updateDayText();
    if (waterManager) waterManager->updateWaterColor();
    if (foodManager) foodManager->updateFoodText();
}

void AppManager::stepReset() {
    if (restored_) {
        // A restored save came in while this pet was leaving: it stays, and the restore's own dialog
        // brings its scene.
        keepRestoredPet();
        return;
    }
    if (farewellPlaying_) return;  // the farewell runs; the reset follows at its end
    Farewell* f = farewell.get();
    if (!f || !Farewell::Enabled(world())) return resetNow();
    farewellPlaying_ = true;
    // Start Over on a living pet empties the home here; a death has done so already.
    if (auto* canvas = uiCanvas.get()) canvas->setActive(false);
    if (auto* pet = player.get()) pet->setActive(false);
    if (isWatchMode) SetWatchMode(false);
    std::string name = playerClass ? playerClass->GetPlayerName() : std::string();
    int day = growManager ? growManager->getDay() : 1;
    auto self = handleAs<AppManager>();
    f->Play(name, day, [self] {
        if (AppManager* app = self.get(); app && app->farewellPlaying_) app->resetNow();
    });
}

void AppManager::resetNow() {
    engine::World& w = world();
    farewellPlaying_ = false;
    if (restored_) return keepRestoredPet();
    if (growManager) growManager->reset();
    if (waterManager) waterManager->reset();
    if (foodManager) foodManager->reset();
    if (playerClass) {
        playerClass->ResetPlayerType();
        playerClass->SetPlayerName("");
    }
    w.prefs().setInt(firstBootFlagSaveKey, 0);
    if (adManager) adManager->HideBanner();
    // Reload the scene this manager belongs to; nothing runs here again before it goes.
    state_ = STATE::WAITING;
    int buildIndex = w.activeScene().buildIndex;
    for (const auto& scene : w.loadedScenes())
        if (scene.handle == object().sceneHandle()) buildIndex = scene.buildIndex;
    w.loadScene(buildIndex);
}

void AppManager::onPause(bool paused) {
    engine::Log::debug(std::string("OnApplicationPause: ") + (paused ? "true" : "false"));
    // While the farewell plays the pet is leaving: no reminders for it, and nothing to resume (the
    // reset follows the farewell, which goes on where it was).
    if (farewellPlaying_) return;
    if (paused)
        _registerLocalNotifications();
    else
        state_ = STATE::RESUME;
}

void AppManager::SetDialogNomralLabel() {
    Dialog::SetNormalLabel();
}

// Shows two tutorial dialogs in turn, the second opened from the first one's callback. The state
// becomes NORMAL right away, without waiting for either to be closed.
void AppManager::ShowNewDialog() {
    StringMasterManager* strings = StringMasterManager::Instance();
    std::string defaultName = strings->Get("DEFAULT_NAME");
    Dialog::SetNormalLabel();
    DialogManager::Instance()->ShowSubmitDialog(
        strings->Get("TUTO_INIT_TITLE", defaultName), strings->Get("TUTO_INIT_BODY", defaultName),
        [defaultName](bool) {
            StringMasterManager* s = StringMasterManager::Instance();
            Dialog::SetNormalLabel();
            DialogManager::Instance()->ShowSubmitDialog(s->Get("TUTO_FEED_TITLE", defaultName),
                                                        s->Get("TUTO_FEED_BODY", defaultName), [](bool) {});
        });
    if (waterManager) waterManager->SetWaterCleen();
    state_ = STATE::NORMAL;
}

void AppManager::showWaterChangeEndDialog() {
    StringMasterManager* strings = StringMasterManager::Instance();
    Dialog::SetNormalLabel();
    DialogManager::Instance()->ShowSubmitDialog(
        strings->Get("DIALOG_WATER_TITLE"), strings->Get("DIALOG_WATER_BODY"), [](bool) {
            // No review prompt is shown; the flag only records
            // that the moment has passed.
            engine::World::running("the water dialog's answer").prefs().setInt(reviewFlagSaveKey, 1);
        });
}

void AppManager::showPoolLvUpDialog() {
    StringMasterManager* strings = StringMasterManager::Instance();
    Dialog::SetNormalLabel();
    // The answer can come after this manager has been destroyed, so the callback holds a handle
    // and tests it instead of capturing `this`.
    auto self = handleAs<AppManager>();
    DialogManager::Instance()->ShowSelectDialog(
        strings->Get("DIALOG_POOL_TITLE"), strings->Get("DIALOG_POOL_BODY", strings->Get("DEFAULT_NAME")),
        [self](bool yes) {
            AppManager* app = self.get();
            if (!app) return;
            // On yes the state is not touched here, so leaving WAITING is up to incrementPoolLv().
            // On no, or without a grow manager, play resumes at once.
            if (yes && app->growManager)
                app->growManager->incrementPoolLv();
            else
                app->state_ = STATE::NORMAL;
        });
}

void AppManager::showDieDialog() {
    StringMasterManager* strings = StringMasterManager::Instance();
    std::string name = playerClass ? playerClass->GetPlayerName() : std::string();
    Dialog::SetNormalLabel();
    auto self = handleAs<AppManager>();
    dieDialogWaiting_ = true;
    // It may wait behind another dialog; when it is closed, whatever came first, the farewell (or,
    // after a restore, the restored pet) follows. It speaks for this scene's pet: a scene left first
    // takes it along.
    DialogManager::Instance()->ShowSubmitDialog(
        strings->Get("DIALOG_DIE",
                     std::vector<std::optional<std::string>>{name, strings->Get("DEFAULT_NAME")}),
        [self](bool) {
            AppManager* app = self.get();
            if (!app) return;
            app->dieDialogWaiting_ = false;
            app->sendDayScreen("/Die/Day");
            app->state_ = STATE::RESET;
        },
        {.owner = object().handle()});
}

// Appends the day to the prefix: on day 12, "/Boot/Day" is sent as "/Boot/Day12". Without a grow
// manager the day is 1.
void AppManager::sendDayScreen(const std::string& prefix) {
    int day = growManager ? growManager->getDay() : 1;
    GoogleAnalytics::Send(prefix + std::to_string(day));
}

// Swaps the normal texts and buttons for the single button that ends watching, or back again when
// `flag` is false.
void AppManager::SetWatchMode(bool flag) {
    if (auto* t = texts.get()) t->setActive(!flag);
    if (auto* b = buttons.get()) b->setActive(!flag);
    if (auto* e = watchEndButton.get()) e->setActive(flag);
    isWatchMode = flag;
}

void AppManager::QuitApp() {
    // Registered here too, so the reminders do not depend on a pause event arriving before the
    // quit. A pause that does arrive adds no duplicates, because registering starts by clearing
    // the old ones.
    _registerLocalNotifications();
    world().requestQuit();
}

void AppManager::Picture() {
    Kel::CoreManager* core = Kel::CoreManager::Instance();
    if (core && core->GrantedPermission(PermissionString)) {
        state_ = STATE::WAITING;
        _takePicture();
        return;
    }
    if (KelPrefs::GetInt(requestPermissionSaveKey, 0) == 1) {
        toast("TOAST_PERMISSION_SETTINGS");
        state_ = STATE::NORMAL;
        return;
    }
    if (core)
        core->RequestPermission({PermissionString},
                                [self = handleAs<AppManager>()](bool granted, const Kel::Permission&) {
                                    if (granted) {
                                        toast("TOAST_PERMISSION_GRANTED");
                                        // The player pressed the button for a photo: it is taken now, not
                                        // lost to the question. Only from the idle state: whatever came
                                        // meanwhile (a dialog, the pet's death, another scene) goes first,
                                        // and the player taps again.
                                        if (AppManager* app = self.get(); app && app->state_ == STATE::NORMAL)
                                            app->state_ = STATE::PICTURE;
                                    } else {
                                        toast("TOAST_PERMISSION_DENIED");
                                        KelPrefs::SetInt(requestPermissionSaveKey, 1);
                                    }
                                });
    state_ = STATE::NORMAL;
}

bool AppManager::PhotoOfferEnabled(const engine::World& world) {
    return world.settings().getBool(PHOTO_OFFER_SETTING, true);
}

void AppManager::_takePicture() {
    if (auto* b = buttons.get()) b->setActive(false);
    // The photo holds the home and the pet only: every other button on the game's own screens goes
    // too (the video button among them); the phone's own overlays are not in a capture anyway.
    hiddenForPhoto.clear();
    for (auto* button : world().findAll<engine::Button>()) {
        engine::Object& o = button->object();
        if (engine::ui::inNativeOverlay(o) || !o.getComponent<engine::UIRect>()) continue;
        hiddenForPhoto.push_back(o.handle());
    }
    for (auto& h : hiddenForPhoto)
        if (auto* o = h.get()) o->setActive(false);
    PlayGameSe(world(), "photo");
    startRoutine(flashAfterCapture());
    auto self = handleAs<AppManager>();
    ScreenShot::Instance()->Take([self](const std::string& path) {
        AppManager* app = self.get();
        if (!app) return;
        if (auto* b = app->buttons.get()) b->setActive(true);
        for (auto& h : app->hiddenForPhoto)
            if (auto* o = h.get()) o->setActive(true);
        app->hiddenForPhoto.clear();
        app->state_ = STATE::NORMAL;
        if (path.empty()) {
            // The photo could not be written: say so rather than announce a saved photo.
            toast("TOAST_PHOTO_FAILED");
            return;
        }
        // The album's note: which pet this is, and how old and how big it was in this photo.
        if (album::enabled(app->world()) && app->growManager) {
            engine::World& w = app->world();
            album::writeSidecar(path,
                                {.day = app->growManager->getDay(),
                                 .size = GrowManager::_getSizeText(app->growManager->_getCurrentPlayerSize()),
                                 .takenAt = engine::formatLocalIso8601(w.clock(), w.clock().now()),
                                 .pet = TimeManager::currentPet(w)});
        }
        if (!PhotoOfferEnabled(app->world())) {
            DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::game_win,
                                                  [](bool) { toast("TOAST_PHOTO_SAVED"); });
            return;
        }
        // The photo is saved: the player hears so at once, and the video is only offered.
        toast("TOAST_PHOTO_SAVED");
        app->onPhotoSaved.invoke(path);
    });
}

engine::Routine AppManager::flashAfterCapture() {
    // The capture reads the frame at its end; the flash comes the frame after, so it is not in it.
    co_await engine::nextFrame();
    co_await engine::nextFrame();
    engine::ScreenFade& fade = world().screenFade();
    // A fade already running is left alone, and the flash is skipped.
    if (fade.fading()) co_return;
    // The first call puts the white on at alpha 0.85, the second takes it off over 0.35.
    fade.fadeTo({1, 1, 1, 0.85f}, 0);
    fade.fadeTo({1, 1, 1, 0}, 0.35f);
}

void AppManager::_registerLocalNotifications() {
    StringMasterManager* strings = StringMasterManager::Instance();
    std::string name = playerClass ? playerClass->GetPlayerName() : std::string();
    Notification::ResetAllLocalNotifications();
    // Each reminder carries the margin the pet has left once it is due (to the moment it starves or
    // its water turns deadly), so that quiet nights can ring it before that moment and keep the most
    // urgent text when several reminders are merged into one.
    std::vector<QuietHours::Reminder> reminders;
    static constexpr std::pair<int, const char*> kFeed[] = {{50, "NOTIFICATION_FEED_1"},
                                                            {25, "NOTIFICATION_FEED_2"},
                                                            {10, "NOTIFICATION_FEED_3"},
                                                            {5, "NOTIFICATION_FEED_4"}};
    if (foodManager) {
        const double starving = foodManager->getStarvingSeconds();
        for (auto [per, key] : kFeed) {
            double sec = foodManager->getHungryNoticeSeconds(per);
            if (sec > 0) reminders.push_back({sec, strings->Get(key, name), starving - sec});
        }
    }
    if (waterManager) {
        double sec = waterManager->getHalfWaterQualitySeconds();
        if (sec > 0)
            reminders.push_back({sec, strings->Get("NOTIFICATION_WATER_1", name),
                                 WaterManager::SECONDS_FROM_CLEAN_TO_DEAD - 302400.0});
        sec = waterManager->getNearDeathWaterQualitySeconds();
        if (sec > 0)
            reminders.push_back({sec, strings->Get("NOTIFICATION_WATER_2", name),
                                 WaterManager::SECONDS_FROM_CLEAN_TO_DEAD - 514080.0});
    }
    for (int i = 0; i <= 48; ++i) {
        double sec = 1209600.0 + i * 604800.0;
        reminders.push_back({sec, strings->Get("NOTIFICATION_REMEMBER", name), HUGE_VAL});
    }
    engine::World& w = world();
    reminders = QuietHours::inForce(w).arrange(std::move(reminders), w.clock().now(), w.clock());
    int32_t id = 0;
    for (auto& r : reminders) Notification::RegisterLocalNotification(id++, r.seconds, std::move(r.body));
}
