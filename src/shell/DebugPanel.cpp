/*
 * Wires the controls once in awake, with wired_ guarding against a second set of listeners.
 * Controls whose handles are empty are skipped.
 */
#include "shell/DebugPanel.h"

#include "shell/CallActivity.h"

void DebugPanel::awake() {
    if (wired_) return;
    wired_ = true;
    if (engine::Toggle* toggle = adToggle.get()) {
        // The stored state is applied before the listener is added, so this initial change cannot
        // write the preference back.
        toggle->setIsOn(DAVAVUD::CallActivity::AdVideo());
        toggle->onValueChanged.add([](bool on) { DAVAVUD::CallActivity::SetAdVideo(on); });
    }
    // The publisher's other debug controls have nothing to act on in this game.
    if (engine::Button* fps = btnFps.get()) fps->onClick.add([] {});
    for (auto* field : {goldField.get(), NextLevel.get(), expField.get()})
        if (field) field->onEndEdit.add([](const std::string&) {});
    if (engine::Button* close = butClose.get()) {
        // The handle lets a click that comes after the panel is gone do nothing.
        close->onClick.add([self = engine::handleOf(this)] {
            if (DebugPanel* p = self.get()) p->Hide();
        });
    }
}
