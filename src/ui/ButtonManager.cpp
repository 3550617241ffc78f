/*
 * Turns a button's name into its action: feeding, changes of app state, settings, dialogs and
 * panels made from templates. OnButtonInput is the entry and walks one chain of names. The label
 * methods read the current setting back instead of keeping a copy, so a branch changes the setting
 * first and refreshes the label afterwards. Starting over passes through one or two dialogs, whose
 * callbacks hold handles and look at the app state again when the answer comes. The menu and the
 * panels that replace it share the YuansHTPanel widgets, so the order of closing and opening
 * matters.
 */
#include "ui/ButtonManager.h"

#include "audio/BgmManager.h"
#include "device/GoogleAnalytics.h"
#include "device/PhotoAlbum.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "online/DataTransferManager.h"
#include "online/Define.h"
#include "shell/AdManager.h"
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "shell/ExitPanel.h"
#include "shell/KelUIManager.h"
#include "shell/YuansHTPanel.h"
#include "shell/kel/CoreManager.h"
#include "sim/AppManager.h"
#include "sim/Farewell.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "text/StringMasterManager.h"
#include "text/TextStringReplacer.h"
#include "ui/ConfigManager.h"
#include "ui/InstantTimer.h"
#include "ui/PhotoOffer.h"

namespace {
// Without a YuansHTPanel instance this does nothing, so callers need no check of their own.
void setYuans(bool state) {
    if (auto* widgets = YuansHTPanel::Instance()) widgets->SetYuans(state, YUANSTYPE::DOWN);
}
}  // namespace

// The labels are filled once here because the Update methods otherwise run only after a press. The
// menu is put away last of its setup, whatever state the scene left it in.
void ButtonManager::start() {
    appManager = engine::handleOf(world().find<AppManager>());
    UpdateBgmConfigButtonText();
    UpdateLangConfigButtonText();
    UpdateSoundConfigButtonText();
    if (auto* panel = menuPanel.get()) panel->setActive(false);
    // The album's button only while the album is kept.
    if (auto* panel = menuPanel.get(); panel && !album::enabled(world()))
        for (engine::Transform* t : panel->transform().children())
            for (engine::Transform* c : t->children())
                if (c->object().name() == "album") c->object().setActive(false);
    // With a single language there is nothing to switch, so the button itself goes, not just its
    // label.
    if (Define::get().IS_JP_ONLY) {
        if (auto* lang = langConfigButton.get()) lang->setActive(false);
    }
}

void ButtonManager::UpdateBgmConfigButtonText() {
    auto* bgm = world().find<BgmManager>();
    StringMasterManager* strings = StringMasterManager::Instance();
    // The music setting answers a track number, or the Chinese words for on and off: the button
    // shows those in the player's language.
    std::string state = bgm ? bgm->GetCurrentBgmNoText() : "关";
    // Without a BgmManager the state falls back to the word for off, so the button reads
    // SWITCH_OFF. A track number matches neither word and goes into the BUTTON_BGM text unchanged.
    if (state == "关")
        state = strings->Get("SWITCH_OFF");
    else if (state == "开")
        state = strings->Get("SWITCH_ON");
    if (auto* t = bgmConfigButtonText.get()) t->text = strings->Get("BUTTON_BGM", state);
}

void ButtonManager::UpdateSoundConfigButtonText() {
    auto* config = world().find<ConfigManager>();
    // The saved flag means muted, hence the negation: flag 1 gives on = false. Without a
    // ConfigManager sound counts as on, which is also what an unsaved setting means.
    bool on = !config || !config->GetConfigFlag(ConfigManager::TYPE::SOUND);
    StringMasterManager* strings = StringMasterManager::Instance();
    if (auto* t = soundConfigButtonText.get())
        t->text = strings->Get("BUTTON_SOUND_STATE", strings->Get(on ? "SWITCH_ON" : "SWITCH_OFF"));
    if (auto* icon = soundConfigButtonIcon.get()) icon->color.a = on ? 1.0f : 0.35f;
}

void ButtonManager::UpdateLangConfigButtonText() {
    if (auto* t = langConfigButtonText.get()) t->text = StringMasterManager::Instance()->Get("LANG_NAME");
}

// Plays the menu's tweens backwards and hides the panel only when they have had time to run. The
// delay is the first tween's duration, so that one has to be at least as long as the others or
// their end is cut off. With an empty list the delay is 0.
void ButtonManager::CloseMenuPanel() {
    for (auto& tween : menuPanelUTList)
        if (auto* t = tween.get()) t->playReverse();
    float duration = 0;
    if (!menuPanelUTList.empty())
        if (auto* first = menuPanelUTList.front().get()) duration = first->duration;
    // The callback gets its own copy of the handle and not this component, so it can still run
    // after the manager is gone; a vanished panel is simply skipped.
    engine::Handle<engine::Object> panel = menuPanel;
    InstantTimer::Instance()->Wait(duration, [panel] {
        if (auto* p = panel.get()) p->setActive(false);
    });
    // The widgets go at once, without waiting for the tweens. A caller that wants them visible
    // must switch them on after this call, as the "name" branch does.
    setYuans(false);
}

void ButtonManager::ConfirmStartOver(engine::Handle<AppManager> target) {
    // The answer counts only for the living pet it was asked about: one that died meanwhile has its
    // own goodbye under way.
    auto startOver = [](const engine::Handle<AppManager>& app) {
        // Tested at the moment of the answer, since the state can change while a dialog is open.
        // Outside NORMAL the confirmation is dropped without a message.
        if (app && app->state() == STATE::NORMAL) app->setState(STATE::RESET);
    };
    AppManager* app = target.get();
    if (!app) return;
    engine::World& w = app->world();
    auto* grow = w.find<GrowManager>();
    // Without a GrowManager the pet counts as being on day 1, which leads to the reset without a
    // second question.
    int day = grow ? grow->getDay() : 1;
    // On day 1 the first yes is enough; from day 2 on the second dialog follows, unless the
    // farewell is disabled, in which case the reset is immediate at any day.
    if (day < 2 || !Farewell::Enabled(w)) return startOver(target);
    // A pet older than a day: asked once more, by its name and its days with the player.
    std::string name;
    for (Player* pet : w.findAll<Player>(true)) name = pet->GetPlayerName();
    StringMasterManager* strings = StringMasterManager::Instance();
    Dialog::SetNormalLabel();
    DialogManager::Instance()->ShowSelectDialog(
        strings->Get("DIALOG_RESET_AGAIN",
                     std::vector<std::optional<std::string>>{name, std::to_string(day)}),
        [target, startOver](bool sure) {
            // A no leaves everything as it was. A yes goes through the same state check as the
            // direct way, because this second dialog gave the state more time to change.
            if (sure) startOver(target);
        });
}

void ButtonManager::OnButtonInput(const std::string& buttonName) {
    // Looks again when the handle is empty, for example because start() ran before the AppManager
    // could be found.
    if (!appManager) appManager = engine::handleOf(world().find<AppManager>());
    AppManager* app = appManager.get();
    // This comes before the reporting and before every branch, so a press in another state leaves
    // no trace at all, and branches may use app without a check.
    if (!app || app->state() != STATE::NORMAL) return;
    engine::World& w = world();
    // Feeding is the one press that is not reported. The others are sent under their own name, so
    // "gift" becomes "/Button/gift".
    if (buttonName != "food") GoogleAnalytics::Send("/Button/" + buttonName);

    if (buttonName == "food") {
        if (auto* food = w.find<FoodManager>()) food->PostFood();
        DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::level_win);
    } else if (buttonName == "water") {
        app->setState(STATE::WATER_CHANGE);
        DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::level_fail);
    } else if (buttonName == "picture") {
        app->setState(STATE::PICTURE);
    } else if (buttonName == "gift") {
        // The gift box after a photo: its video opens only now, at the player's tap.
        if (auto* offer = w.find<PhotoOffer>()) offer->Take();
    } else if (buttonName == "gift_close") {
        if (auto* offer = w.find<PhotoOffer>()) offer->Dismiss();
    } else if (buttonName == "pool") {
        app->setState(STATE::POOL_LV_UP);
    } else if (buttonName == "watch") {
        app->SetWatchMode(true);
    } else if (buttonName == "watch_end") {
        app->SetWatchMode(false);
    } else if (buttonName == "menu") {
        // The panel has to be active before its tweens are started, since CloseMenuPanel leaves it
        // inactive.
        if (auto* panel = menuPanel.get()) panel->setActive(true);
        for (auto& tween : menuPanelUTList)
            if (auto* t = tween.get()) t->playForward();
        setYuans(true);
    } else if (buttonName == "menu_close") {
        CloseMenuPanel();
    } else if (buttonName == "sound") {
        // Toggle first, then refresh: the label method reads the flag that the toggle has just
        // saved.
        if (auto* config = w.find<ConfigManager>()) config->ToggleConfigFlag(ConfigManager::TYPE::SOUND);
        UpdateSoundConfigButtonText();
    } else if (buttonName == "bgm") {
        if (auto* bgm = w.find<BgmManager>()) {
            // The index moves on before playback, so PlayCurrentBgm starts the newly chosen track
            // and the label below shows that one.
            bgm->ProgressCurrentBgmIndex();
            bgm->PlayCurrentBgm();
        }
        UpdateBgmConfigButtonText();
    } else if (buttonName == "lang") {
        // The language changes before anything is refreshed, because each text below is fetched
        // again from the string master. A label refreshed earlier would keep the old language.
        StringMasterManager::Instance()->ChangeCurrentLangName();
        UpdateLangConfigButtonText();
        for (auto* replacer : w.findAll<TextStringReplacer>()) replacer->Refresh();
        // The labels the dispatcher fills itself change language at the same moment.
        UpdateBgmConfigButtonText();
        UpdateSoundConfigButtonText();
        if (auto* grow = w.find<GrowManager>()) grow->updateDayText();
    } else if (buttonName == "name") {
        // Closing the menu switches the widgets off, and the setYuans(true) at the end of this
        // branch switches them on again for the naming panel. Swapped, the panel would stand
        // without them. NameInputPanel::Close switches them off at its end.
        CloseMenuPanel();
        // The main screen's own "Canvas" (other scenes kept alive may carry one of that name).
        engine::Object* canvas = nullptr;
        // The first match is kept. An object already marked for destruction is passed over, since
        // a panel placed under it would vanish with it.
        for (auto& o : w.objects())
            if (!canvas && o->name() == "Canvas" && o->sceneHandle() == object().sceneHandle() &&
                !o->destroyPending())
                canvas = o.get();
        // If this scene has no such canvas, one found by name anywhere in the world will do; if
        // there is none either, the panel is made without a parent.
        if (!canvas) canvas = w.findObject("Canvas");
        engine::Object* panel =
            w.instantiate(nameInputPanelTemplate, canvas ? &canvas->transform() : nullptr);
        if (!panel) engine::Log::error("missing template: " + nameInputPanelTemplate);
        setYuans(true);
    } else if (buttonName == "reset") {
        // The question stands alone: the menu goes, and with it the native-ad card beside it.
        if (auto* panel = menuPanel.get(); panel && panel->activeSelf()) CloseMenuPanel();
        Dialog::SetNormalLabel();
        StringMasterManager* strings = StringMasterManager::Instance();
        std::string name = strings->Get("DEFAULT_NAME");
        // The dialog can stay open for long, so the callback keeps a handle to the app and
        // ConfirmStartOver checks whether it still points to something.
        engine::Handle<AppManager> target = appManager;
        DialogManager::Instance()->ShowSelectDialog(strings->Get("DIALOG_RESET", name), [target](bool yes) {
            if (yes) ConfirmStartOver(target);
        });
    } else if (buttonName == "data_transfer_add") {
        if (auto* transfer = w.find<DataTransferManager>()) transfer->AddData();
    } else if (buttonName == "data_transfer_get") {
        CloseMenuPanel();
        if (auto* transfer = w.find<DataTransferManager>()) transfer->StartGetData();
    } else if (buttonName == "quit") {
        if (auto* ui = DAVAVUD::KelUIManager::Inst()) ui->Show<DAVAVUD::ExitPanel>();
    } else if (buttonName == "review") {
        w.browser().open(Define::get().AN_STORE_URL);
    } else if (buttonName == "other_apps") {
        w.browser().open(Define::get().OTHER_APPS_URL);
    } else if (buttonName == "policy") {
        if (auto* core = Kel::CoreManager::Instance()) core->OpenPrivacyPolicy();
        engine::Log::debug("打开隐私政策");
    } else if (buttonName == "user") {
        if (auto* core = Kel::CoreManager::Instance()) core->OpenUserAgreementByWeb();
        engine::Log::debug("打开用户协议");
    } else if (buttonName == "album") {
        // A panel that is already open is found by its name, so a repeated press does not stack a
        // second copy.
        if (!w.findObject("AlbumPanel")) {
            // The page is placed beside the menu, under the menu's parent, and not inside it;
            // otherwise it would disappear when the menu is deactivated.
            engine::Transform* canvas = menuPanel ? menuPanel->transform().parent() : nullptr;
            if (!w.instantiate(albumPanelTemplate, canvas))
                engine::Log::error("missing template: " + albumPanelTemplate);
        }
    } else if (buttonName == "option") {
        // The settings page opens over the menu, which is still there when it closes.
        if (!w.findObject("SettingsPanel")) {
            engine::Transform* canvas = menuPanel ? menuPanel->transform().parent() : nullptr;
            if (!w.instantiate(settingsPanelTemplate, canvas))
                engine::Log::error("missing template: " + settingsPanelTemplate);
        }
    }
    // Any other name: nothing beyond the page sent above.
}
