/*
 * Counts taps that follow each other closely and fires at the required number. The object's
 * ordinary button feeds Tap, while this class's own onClick runs only on a full series.
 */
#include "shell/MultiTap5Button.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "shell/kel/CoreManager.h"

namespace DAVAVUD {

void MultiTap5Button::awake() {
    auto* button = object().getComponent<engine::Button>();
    // Adds a button when the object has none, so there is a click source.
    if (!button) button = &object().addComponent<engine::Button>();
    button->onClick.add([self = engine::handleOf(this)] {
        if (MultiTap5Button* b = self.get()) b->Tap();
    });
}

void MultiTap5Button::Tap() {
    float now = static_cast<float>(world().time().unscaledTime);
    // Exactly 2.0 s still continues the series; after a longer gap this tap counts as the first.
    if (now - _lastTap > ResetTime) _tapCount = 0;
    _lastTap = now;
    _tapCount += 1;
    if (_tapCount >= RequiredTapCount) {
        onClick.invoke();
        engine::Log::debug("打开调试");
        if (Kel::CoreManager* core = Kel::CoreManager::Instance()) core->ShowYXDebugDialog();
        _tapCount = 0;
    }
}

}  // namespace DAVAVUD
