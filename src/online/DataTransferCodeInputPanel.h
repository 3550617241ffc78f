#pragma once
// The code-entry panel of a restore: an input for the transfer code and the buttons "ok" (restore)
// and "cancel". Pressing Enter on the on-screen keyboard ends the entry instead of adding a line.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class DataTransferCodeInputPanel : public engine::Component {
public:
    // Set up in the template.
    engine::Handle<engine::InputField> inputField;

    // Bound to the input's value-changed event: removes line breaks and drops the keyboard focus.
    void OnTextChange();
    // Bound to the buttons: "ok" restores with the typed code, "cancel" closes; other names do nothing.
    void OnButtonClick(const std::string& buttonName);

private:
    engine::Routine dropFocus();
};
