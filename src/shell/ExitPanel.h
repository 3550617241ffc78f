#pragma once
// The shell's own exit screen, shown by the back key (or the main screen's "quit" button):
// leave the game, or continue, or close it. While it is up the native-ad slot sits under it and
// the promotion slot is held down.
#include "engine/Handle.h"
#include "engine/ui/UI.h"
#include "shell/UIBase.h"

namespace DAVAVUD {

class ExitPanel : public UIBase {
public:
    void awake() override;
    void Show(std::any data = {}) override;
    void Hide() override;
    void BgClick() override {}

    engine::Handle<engine::Button> ButExit;
    engine::Handle<engine::Button> ButContinue;
    engine::Handle<engine::Button> ButClose;

private:
    bool hasGuidePanel() const;
    bool wired_ = false;
};

}  // namespace DAVAVUD
