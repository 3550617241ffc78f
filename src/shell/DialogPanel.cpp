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

// A figure's room: the card grows by the figure and this, and the figure starts this far below the
// card's new top edge (clear of its rounded corners).
constexpr float kFigureRoom = 24;
constexpr float kFigureTop = 36;

engine::Vec2 centreOf(const engine::UIRect& r) {
    return {(r.offsetMin.x + r.offsetMax.x) / 2, (r.offsetMin.y + r.offsetMax.y) / 2};
}
engine::Vec2 sizeOf(const engine::UIRect& r) {
    return {r.offsetMax.x - r.offsetMin.x, r.offsetMax.y - r.offsetMin.y};
}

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
    // A figure belongs to the message it came with.
    ClearFigure();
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

void DialogPanel::ShowFigure(engine::Object& figure, engine::Vec2 size) {
    if (figure_.get() != &figure) ClearFigure();
    engine::Object* onto = card.get();
    if (!onto) return;
    if (engine::Transform* parent = figure.transform().parent(); !parent || &parent->object() != onto)
        figure.transform().setParent(&onto->transform());
    figure_ = figure.handle();
    figureSize_ = size;
    arrange();
}

void DialogPanel::ClearFigure() {
    engine::Object* f = figure_.get();
    figure_ = {};
    figureSize_ = {0, 0};
    if (f && !f->destroyPending()) {
        f->setActive(false);
        world().destroy(*f);
    }
    if (!placed_.empty()) layOutFigure();
}

void DialogPanel::layOutFigure() {
    engine::Object* onto = card.get();
    if (!onto) return;
    if (placed_.empty()) {
        // As the template laid them out, before any figure: the card first, then what is on it.
        std::vector<engine::Object*> objects{onto};
        for (const auto& t : {title, msg})
            if (engine::Text* text = t.get()) objects.push_back(&text->object());
        for (const auto& b : {butOk, butCancel})
            if (engine::Button* button = b.get()) objects.push_back(&button->object());
        for (engine::Object* o : objects)
            if (auto* rect = o->getComponent<engine::UIRect>())
                placed_.push_back({o->handle(), centreOf(*rect), sizeOf(*rect)});
    }
    engine::Object* f = figure_.get();
    const float extra = f ? figureSize_.y + kFigureRoom : 0;
    const Placed& base = placed_.front();
    for (const Placed& p : placed_) {
        engine::Object* o = p.object.get();
        auto* rect = o ? o->getComponent<engine::UIRect>() : nullptr;
        if (!rect) continue;
        if (o == onto) {
            // The card grows upward: its bottom edge, and so its buttons, stay where they were.
            rect->setFixed(rect->anchorMin, {p.centre.x, p.centre.y - extra / 2},
                           {p.size.x, p.size.y + extra});
        } else {
            rect->setFixed(rect->anchorMin, {p.centre.x, p.centre.y + extra / 2}, p.size);
        }
    }
    if (f)
        if (auto* rect = f->getComponent<engine::UIRect>())
            rect->setFixed({0.5f, 0.5f}, {0, -(base.size.y + extra) / 2 + kFigureTop + figureSize_.y / 2},
                           figureSize_);
}

void DialogPanel::arrange() {
    if (engine::Button* ok = butOk.get()) ok->object().setActive(question_);
    if (engine::Button* cancel = butCancel.get()) cancel->object().setActive(question_);
    layOutFigure();
    engine::Button* close = butClose.get();
    if (!close) return;
    bool corner = question_ && closeCornerSize.x > 0;
    // Below a figure the card is taller: the row stays at its bottom, the cross goes to its top.
    const float extra = figure_.get() ? figureSize_.y + kFigureRoom : 0;
    if (auto* rect = close->object().getComponent<engine::UIRect>(); rect && closeRowSize.x > 0)
        rect->setFixed({0.5f, 0.5f},
                       corner ? engine::Vec2{closeCornerPos.x, closeCornerPos.y - extra / 2}
                              : engine::Vec2{closeRowPos.x, closeRowPos.y + extra / 2},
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
    ClearFigure();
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
