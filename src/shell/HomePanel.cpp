/*
 * Sets the debug button's visibility once at start and wires it to the panel manager, whose Show
 * does nothing for an unregistered panel.
 */
#include "shell/HomePanel.h"

#include "engine/Object.h"
#include "shell/CallActivity.h"
#include "shell/DebugPanel.h"
#include "shell/KelUIManager.h"

void HomePanel::start() {
    engine::Button* button = b_Debug.get();
    if (!button) return;
    button->object().setActive(DAVAVUD::CallActivity::DebugMenu());
    button->onClick.add([] {
        if (auto* manager = DAVAVUD::KelUIManager::Inst()) manager->Show<DebugPanel>();
    });
}
