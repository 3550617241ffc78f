/*
 * Switches a panel by changing its object's activation and its canvas group's opacity and input
 * flags together. The components are found or added on first need and remembered as handles, which
 * Show() and Hide() then reuse.
 */
#include "shell/UIBase.h"

#include "engine/Object.h"

namespace DAVAVUD {

engine::CanvasGroup* UIBase::canvasGroup() {
    // An empty handle triggers a new lookup, also when the group it pointed to is gone.
    if (!_canvasGroup) {
        auto* group = object().getComponent<engine::CanvasGroup>();
        if (!group) group = &object().addComponent<engine::CanvasGroup>();
        _canvasGroup = engine::handleOf(group);
    }
    return _canvasGroup.get();
}

void UIBase::Show(std::any /*data*/) {
    if (isReturn) return;
    engine::CanvasGroup* group = canvasGroup();
    // This check also guards the listener: it is added once per button, so repeated shows do not
    // make one tap call BgClick several times.
    if (!bgBut) {
        auto* button = object().getComponent<engine::Button>();
        if (!button) button = &object().addComponent<engine::Button>();
        bgBut = engine::handleOf(button);
        // BgClick is virtual: the panel's own override runs.
        button->onClick.add([life = engine::handleOf(this)] {
            if (UIBase* self = life.get()) self->BgClick();
        });
    }
    object().setActive(true);
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
    _isEnable = true;
}

void UIBase::Hide() {
    if (isReturn) return;
    engine::CanvasGroup* group = canvasGroup();
    object().setActive(false);
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    _isEnable = false;
}

void UIBase::BgClick() {}

// Neither preview method touches _isEnable or the input flags.
void UIBase::EditorShow() {
    canvasGroup()->alpha = 1;
    object().setActive(true);
}

void UIBase::EditorHide() {
    canvasGroup()->alpha = 0;
    object().setActive(false);
}

}  // namespace DAVAVUD
