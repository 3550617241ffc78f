#pragma once
// The small debug panel behind the home panel's debug button: its toggle switches the "every
// rewarded video counts as watched" debug switch; its other controls do nothing in this game.
#include "engine/Handle.h"
#include "engine/ui/UI.h"
#include "shell/UIBase.h"

class DebugPanel : public DAVAVUD::UIBase {
public:
    void awake() override;

    engine::Handle<engine::InputField> goldField;
    engine::Handle<engine::InputField> NextLevel;
    engine::Handle<engine::InputField> expField;
    engine::Handle<engine::Toggle> adToggle;
    engine::Handle<engine::Button> btnFps;
    engine::Handle<engine::Button> butClose;  // our addition: hides the panel

private:
    bool wired_ = false;
};
