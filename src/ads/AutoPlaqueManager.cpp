#include "ads/AutoPlaqueManager.h"

#include "ads/AutoPlaquePanel.h"
#include "shell/KelUIManager.h"

namespace DAVAVUD {

engine::Routine AutoPlaqueManager::SetAutoPlaque() {
    co_await engine::until([this] { return IsPlaque; });
    for (;;) {
        co_await engine::realSeconds(IsPlaqueTime);
        engine::Handle<AutoPlaquePanel> panel;
        if (KelUIManager* manager = KelUIManager::Inst()) panel = engine::handleOf(manager->Show<AutoPlaquePanel>());
        co_await engine::until([panel] { return !panel || !panel->isEnable(); });
    }
}

}  // namespace DAVAVUD
