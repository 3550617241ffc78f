/*
 * Forwards each preview call to the UIBase on the same object, and does nothing when there is
 * none.
 */
#include "shell/EditorSetPanel.h"

#include "engine/Object.h"
#include "shell/UIBase.h"

void EditorSetPanel::Show() {
    if (auto* panel = object().getComponent<DAVAVUD::UIBase>()) panel->EditorShow();
}

void EditorSetPanel::Hide() {
    if (auto* panel = object().getComponent<DAVAVUD::UIBase>()) panel->EditorHide();
}
