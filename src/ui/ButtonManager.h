#pragma once
// The one dispatcher of the main screen's and the menu's buttons: each button passes its name.
// Presses count only while the app state is NORMAL.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/render/Tween.h"
#include "engine/ui/UI.h"

class AppManager;

class ButtonManager : public engine::Component {
public:
    void start() override;

    void OnButtonInput(const std::string& buttonName);
    void UpdateBgmConfigButtonText();
    void UpdateLangConfigButtonText();
    // The sound button says whether sound is on or off, and its icon fades while it is off.
    void UpdateSoundConfigButtonText();

    // Set up in the scene.
    engine::Handle<engine::Object> menuPanel;
    std::vector<engine::Handle<engine::Tween>> menuPanelUTList;
    engine::Handle<engine::Text> bgmConfigButtonText;
    engine::Handle<engine::Text> langConfigButtonText;
    engine::Handle<engine::Object> langConfigButton;
    engine::Handle<engine::Text> soundConfigButtonText;
    engine::Handle<engine::Image> soundConfigButtonIcon;
    std::string nameInputPanelTemplate = "UI/NameInputPanel";
    std::string settingsPanelTemplate = "UI/SettingsPanel";
    std::string albumPanelTemplate = "UI/AlbumPanel";

private:
    void CloseMenuPanel();
    // Start Over was confirmed: the farewell follows, after a second question for a pet older than
    // a day (naming it and its days).
    static void ConfirmStartOver(engine::Handle<AppManager> target);
    engine::Handle<AppManager> appManager;
};
