/*
 * Turns a line break typed into the code field into the end of the entry, and hands the finished
 * code to DataTransferManager, whose own routine carries the restore on after this panel is
 * destroyed.
 */
#include "online/DataTransferCodeInputPanel.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "online/DataTransferManager.h"
#include "online/OnlineText.h"

void DataTransferCodeInputPanel::OnTextChange() {
    engine::InputField* field = inputField.get();
    if (!field) return;
    const std::string& typed = field->text();
    if (typed.find_first_of("\r\n") == std::string::npos) return;
    // Should this raise the change event again, the second call finds no line break and returns
    // early.
    field->setText(online::withoutLineBreaks(typed));
    // Enter on the on-screen keyboard ends the entry: taking the field away for a frame drops its
    // keyboard focus.
    startRoutine(dropFocus());
}

engine::Routine DataTransferCodeInputPanel::dropFocus() {
    co_await engine::nextFrame();
    // The handle is read again after each wait, since the field may be gone by then.
    if (auto* field = inputField.get()) {
        field->focused = false;
        field->object().setActive(false);
    }
    co_await engine::nextFrame();
    if (auto* field = inputField.get()) field->object().setActive(true);
}

void DataTransferCodeInputPanel::OnButtonClick(const std::string& buttonName) {
    if (buttonName == "ok") {
        std::string code = inputField ? online::withoutLineBreaks(inputField->text()) : std::string();
        if (auto* manager = world().findRequired<DataTransferManager>("DataTransferManager"))
            manager->GetData(code);
        world().destroy(object());
    } else if (buttonName == "cancel") {
        world().destroy(object());
    }
}
