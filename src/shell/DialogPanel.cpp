#include "shell/DialogPanel.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "text/TextStringReplacer.h"

namespace {

// The close button's label: the language's "Close" on a message, a cross on a question (its
// Cancel button already says the word).
constexpr const char* kCloseKey = "BUTTON_CLOSE";
constexpr const char* kCross = "×";

}  // namespace

void DialogPanel::Show(std::any data) {
    const auto* config = std::any_cast<DialogConfig>(&data);
    if (!config) {
        UIBase::Show(data);
        arrange();
        listen(butClose, closeListener_, !question_);
        listen(butOk, okListener_, true);
        listen(butCancel, cancelListener_, false);
        return;
    }
    if (busy()) {
        // Replacing the dialog that is up would lose its action (the player's way on from it).
        engine::Log::debug("a dialog waits its turn (" + std::to_string(waiting_.size() + 1) + " waiting)");
        waiting_.push_back(*config);
        return;
    }
    display(*config);
}

void DialogPanel::display(const DialogConfig& config) {
    UIBase::Show(std::any());
    if (engine::Text* t = title.get()) t->text = config.title;
    if (engine::Text* m = msg.get()) m->text = config.msg;
    action = config.action;
    question_ = config.question;
    arrange();
    // One registration each however often the dialog is shown.
    listen(butClose, closeListener_, !question_);
    listen(butOk, okListener_, true);
    listen(butCancel, cancelListener_, false);
    if (config.onShown) config.onShown();
}

void DialogPanel::ShowNextWaiting() {
    // A scene about to be left may take the owners of the waiting dialogs with it: they wait for it.
    if (world().sceneChangePending()) return;
    while (!isEnable() && !waiting_.empty()) {
        DialogConfig next = std::move(waiting_.front());
        waiting_.pop_front();
        engine::Object* owner = next.owner.get();
        if (next.owner.rawUnchecked() && (!owner || owner->destroyPending())) {
            engine::Log::debug("a waiting dialog was dropped: what it spoke for has gone");
            continue;
        }
        display(next);
    }
}

void DialogPanel::arrange() {
    if (engine::Button* ok = butOk.get()) ok->object().setActive(question_);
    if (engine::Button* cancel = butCancel.get()) cancel->object().setActive(question_);
    engine::Button* close = butClose.get();
    if (!close) return;
    bool corner = question_ && closeCornerSize.x > 0;
    if (auto* rect = close->object().getComponent<engine::UIRect>(); rect && closeRowSize.x > 0)
        rect->setFixed({0.5f, 0.5f}, corner ? closeCornerPos : closeRowPos,
                       corner ? closeCornerSize : closeRowSize);
    for (auto* replacer : close->object().getComponentsInChildren<TextStringReplacer>()) {
        replacer->stringKey = corner ? "" : kCloseKey;
        replacer->Refresh();
        if (corner)
            if (auto* label = replacer->object().getComponent<engine::Text>()) label->text = kCross;
    }
    // Labels follow the language the player has now.
    for (auto* replacer : object().getComponentsInChildren<TextStringReplacer>()) replacer->Refresh();
}

void DialogPanel::listen(const engine::Handle<engine::Button>& button, int& listener, bool answer) {
    engine::Button* b = button.get();
    if (!b) return;
    if (listener) b->onClick.remove(listener);
    listener = b->onClick.add([life = engine::handleOf(this), answer] {
        if (DialogPanel* self = life.get()) self->Answer(answer);
    });
}

void DialogPanel::unlisten(const engine::Handle<engine::Button>& button, int& listener) {
    if (engine::Button* b = button.get(); b && listener) b->onClick.remove(listener);
    listener = 0;
}

void DialogPanel::Answer(bool answer) {
    UIBase::Hide();
    unlisten(butClose, closeListener_);
    unlisten(butOk, okListener_);
    unlisten(butCancel, cancelListener_);
    question_ = false;
    if (action) {
        // The action may show the next dialog on this same panel: take it out first.
        auto done = std::move(action);
        action = nullptr;
        done(answer);
    }
}

void DialogPanel::Hide() {
    Answer(!question_);
}

void DialogPanel::BgClick() {
    Hide();
}
