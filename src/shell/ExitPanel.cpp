/*
 * The exit screen wires its three buttons once and swaps the ad widgets' state as it appears and
 * disappears. Continue and close both clear the manager's quit flag before hiding the panel, while
 * the exit button hands over to the tool manager and leaves flag and panel alone. Show and Hide
 * make opposite calls on the shared widget panel.
 */
#include "shell/ExitPanel.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "shell/GuidePanel.h"
#include "shell/KelUIManager.h"
#include "shell/YuansHTPanel.h"
#include "shell/kel/ToolManager.h"
#include "text/TextStringReplacer.h"

namespace DAVAVUD {

namespace {
void leaveQuit() {
    // KelUIManager::update opens this screen only while the flag is false, so leaving it set would
    // keep the back key from bringing the screen up again.
    if (KelUIManager* manager = KelUIManager::Inst()) manager->SetIsQuit(false);
}
}  // namespace

// Wired at creation (the panel's first activation), so its buttons work in the very frame it shows.
void ExitPanel::awake() {
    if (wired_) return;
    wired_ = true;
    // The click handlers keep a handle instead of a raw this and test it at each click, before
    // touching the panel.
    auto self = engine::handleOf(this);
    if (engine::Button* b = ButExit.get()) {
        b->onClick.add([] {
            engine::Log::debug("退出游戏");
            if (Kel::ToolManager* tool = Kel::ToolManager::Instance()) tool->ApplicationExit();
        });
    }
    if (engine::Button* b = ButContinue.get()) {
        b->onClick.add([self] {
            engine::Log::debug("继续游戏");
            leaveQuit();
            if (ExitPanel* p = self.get()) p->Hide();
        });
    }
    if (engine::Button* b = ButClose.get()) {
        b->onClick.add([self] {
            engine::Log::debug("关闭退出界面");
            leaveQuit();
            if (ExitPanel* p = self.get()) p->Hide();
        });
    }
}

bool ExitPanel::hasGuidePanel() const {
    return object().getComponent<GuidePanel>() != nullptr;
}

void ExitPanel::Show(std::any data) {
    UIBase::Show(data);
    // The panel outlives scene loads: its labels follow the language the player has now.
    for (auto* replacer : object().getComponentsInChildren<TextStringReplacer>()) replacer->Refresh();
    // Hide makes the same test, so the widget changes stay paired: with a GuidePanel on this
    // object neither side touches them.
    if (hasGuidePanel()) return;
    if (YuansHTPanel* widgets = YuansHTPanel::Instance()) {
        widgets->SetYuans(true, YUANSTYPE::DOWN);
        widgets->HTState(false);
    }
}

void ExitPanel::Hide() {
    UIBase::Hide();
    if (hasGuidePanel()) return;
    if (YuansHTPanel* widgets = YuansHTPanel::Instance()) {
        widgets->SetYuans(false, YUANSTYPE::DOWN);
        widgets->HTState(true);
    }
}

}  // namespace DAVAVUD
