#include "shell/DialogPanel.h"

void DialogPanel::Show(std::any data) {
    UIBase::Show(data);
    if (const auto* config = std::any_cast<DialogConfig>(&data)) {
        if (engine::Text* t = title.get()) t->text = config->title;
        if (engine::Text* m = msg.get()) m->text = config->msg;
        action = config->action;
    }
    if (engine::Button* close = butClose.get()) {
        // One registration however often the dialog is shown while it is up.
        if (closeListener_) close->onClick.remove(closeListener_);
        closeListener_ = close->onClick.add([life = engine::handleOf(this)] {
            if (DialogPanel* self = life.get()) self->BgClick();
        });
    }
}

void DialogPanel::Hide() {
    UIBase::Hide();
    if (engine::Button* close = butClose.get(); close && closeListener_)
        close->onClick.remove(closeListener_);
    closeListener_ = 0;
    if (action) {
        // The action may show the next dialog on this same panel: take it out first.
        auto done = std::move(action);
        action = nullptr;
        done(true);
    }
}

void DialogPanel::BgClick() {
    Hide();
}
