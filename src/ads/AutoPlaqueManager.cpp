/*
 * A coroutine that waits for IsPlaque, then repeats: pause, show the panel, wait for its
 * dismissal. The next pause starts only after that.
 */
#include "ads/AutoPlaqueManager.h"

#include <functional>

#include "ads/AutoPlaquePanel.h"
#include "shell/KelUIManager.h"

namespace DAVAVUD {

engine::Routine AutoPlaqueManager::SetAutoPlaque() {
    // Predicates are named locals: g++ 12 mishandles temporaries inside a co_await expression.
    std::function<bool()> switchedOn = [this] { return IsPlaque; };
    co_await engine::until(switchedOn);
    // IsPlaque is not read again, so clearing it later does not end the loop.
    for (;;) {
        co_await engine::realSeconds(IsPlaqueTime);
        engine::Handle<AutoPlaquePanel> panel;
        if (KelUIManager* manager = KelUIManager::Inst())
            panel = engine::handleOf(manager->Show<AutoPlaquePanel>());
        // Without a manager the handle stays empty, which counts as dismissed.
        std::function<bool()> dismissed = [panel] { return !panel || !panel->isEnable(); };
        co_await engine::until(dismissed);
    }
}

}  // namespace DAVAVUD
