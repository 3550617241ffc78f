#include "ui/ButtonManager.h"

#include "audio/BgmManager.h"
#include "device/GoogleAnalytics.h"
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
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "text/StringMasterManager.h"
#include "text/TextStringReplacer.h"
#include "ui/ConfigManager.h"
#include "ui/InstantTimer.h"

namespace {
void setYuans(bool state) {
    if (auto* widgets = YuansHTPanel::Instance()) widgets->SetYuans(state, YUANSTYPE::DOWN);
}
}  // namespace

void ButtonManager::start() {
    appManager = engine::handleOf(world().find<AppManager>());
    UpdateBgmConfigButtonText();
    UpdateLangConfigButtonText();
    if (auto* panel = menuPanel.get()) panel->setActive(false);
    if (Define::get().IS_JP_ONLY) {
        if (auto* lang = langConfigButton.get()) lang->setActive(false);
    }
}

void ButtonManager::UpdateBgmConfigButtonText() {
    auto* bgm = world().find<BgmManager>();
    if (auto* t = bgmConfigButtonText.get())
        t->text = StringMasterManager::Instance()->Get("BUTTON_BGM", bgm ? bgm->GetCurrentBgmNoText() : "关");
}

void ButtonManager::UpdateLangConfigButtonText() {
    if (auto* t = langConfigButtonText.get()) t->text = StringMasterManager::Instance()->Get("LANG_NAME");
}

void ButtonManager::CloseMenuPanel() {
    for (auto& tween : menuPanelUTList)
        if (auto* t = tween.get()) t->playReverse();
    float duration = 0;
    if (!menuPanelUTList.empty())
        if (auto* first = menuPanelUTList.front().get()) duration = first->duration;
    engine::Handle<engine::Object> panel = menuPanel;
    InstantTimer::Instance()->Wait(duration, [panel] {
        if (auto* p = panel.get()) p->setActive(false);
    });
    setYuans(false);
}

void ButtonManager::OnButtonInput(const std::string& buttonName) {
    if (!appManager) appManager = engine::handleOf(world().find<AppManager>());
    AppManager* app = appManager.get();
    if (!app || app->state() != STATE::NORMAL) return;
    engine::World& w = world();
    if (buttonName != "food") GoogleAnalytics::Send("/Button/" + buttonName);

    if (buttonName == "food") {
        if (auto* food = w.find<FoodManager>()) food->PostFood();
        DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::level_win);
    } else if (buttonName == "water") {
        app->setState(STATE::WATER_CHANGE);
        DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::level_fail);
    } else if (buttonName == "picture") {
        app->setState(STATE::PICTURE);
    } else if (buttonName == "pool") {
        app->setState(STATE::POOL_LV_UP);
    } else if (buttonName == "watch") {
        app->SetWatchMode(true);
    } else if (buttonName == "watch_end") {
        app->SetWatchMode(false);
    } else if (buttonName == "menu") {
        if (auto* panel = menuPanel.get()) panel->setActive(true);
        for (auto& tween : menuPanelUTList)
            if (auto* t = tween.get()) t->playForward();
        setYuans(true);
    } else if (buttonName == "menu_close") {
        CloseMenuPanel();
    } else if (buttonName == "sound") {
        if (auto* config = w.find<ConfigManager>()) config->ToggleConfigFlag(ConfigManager::TYPE::SOUND);
    } else if (buttonName == "bgm") {
        if (auto* bgm = w.find<BgmManager>()) {
            bgm->ProgressCurrentBgmIndex();
            bgm->PlayCurrentBgm();
        }
        UpdateBgmConfigButtonText();
    } else if (buttonName == "lang") {
        StringMasterManager::Instance()->ChangeCurrentLangName();
        UpdateLangConfigButtonText();
        for (auto* replacer : w.findAll<TextStringReplacer>()) replacer->Refresh();
        if (auto* grow = w.find<GrowManager>()) grow->updateDayText();
    } else if (buttonName == "name") {
        CloseMenuPanel();
        // The main screen's own "Canvas" (other scenes kept alive may carry one of that name).
        engine::Object* canvas = nullptr;
        for (auto& o : w.objects())
            if (!canvas && o->name() == "Canvas" && o->sceneHandle() == object().sceneHandle() &&
                !o->destroyPending())
                canvas = o.get();
        if (!canvas) canvas = w.findObject("Canvas");
        engine::Object* panel =
            w.instantiate(nameInputPanelTemplate, canvas ? &canvas->transform() : nullptr);
        if (!panel) engine::Log::error("missing template: " + nameInputPanelTemplate);
        setYuans(true);
    } else if (buttonName == "reset") {
        Dialog::SetNormalLabel();
        StringMasterManager* strings = StringMasterManager::Instance();
        std::string name = strings->Get("DEFAULT_NAME");
        engine::Handle<AppManager> target = appManager;
        DialogManager::Instance()->ShowSelectDialog(strings->Get("DIALOG_RESET", name), [target](bool yes) {
            if (yes && target) target->setState(STATE::RESET);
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
    }
    // "option" and any other name: nothing beyond the page sent above.
}
