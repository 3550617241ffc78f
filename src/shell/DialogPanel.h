#pragma once
// The publisher's dialog panel: a title, a message and its buttons. A message has one close
// button; closing it, by the button or by a tap on its background, reports true to the dialog's
// action. A question has OK and Cancel in its button row and the close button as a small cross in
// the corner: OK reports true; Cancel, the cross and a tap on the background report false, so a
// player who backs out of a question never gets its "yes".
//
// One dialog is on screen at a time. A dialog that arrives while another is up (or while others
// are already waiting) waits its turn in a queue and comes on screen, first come first served, the
// frame after the one before it was closed; so no dialog replaces another and every action runs.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/UI.h"
#include "shell/UIBase.h"

struct DialogConfig {
    std::string title;
    std::string msg;
    std::function<void(bool)> action;
    bool question = false;
    // The object the dialog speaks for, if any. When it has gone by the dialog's turn (its scene was
    // left), the dialog goes with it: there would be nothing left to answer it.
    engine::Handle<engine::Object> owner;
    // Runs when the dialog comes on screen (after its wait, if it had to wait).
    std::function<void()> onShown;
};

class DialogPanel : public DAVAVUD::UIBase {
public:
    // data must hold a DialogConfig; anything else leaves the texts and the action unchanged. While a
    // dialog is up, or others wait, the new one joins the end of the queue.
    void Show(std::any data = {}) override;
    // Hides the panel and reports what closing answers: true on a message, false on a question.
    void Hide() override;
    void BgClick() override;
    // Hides the panel and reports `answer` to the action (once).
    void Answer(bool answer);
    bool isQuestion() const { return question_; }
    // Called every frame by the panel manager: with no dialog up, the next one waiting comes on
    // screen (a waiting dialog whose owner has gone is dropped).
    void ShowNextWaiting();
    // A dialog is up or waiting.
    bool busy() const { return isEnable() || !waiting_.empty(); }
    const std::deque<DialogConfig>& waiting() const { return waiting_; }
    // A picture that belongs to the message on screen (the upload's QR code): the card grows upward
    // to hold it above the title, inside the card. It goes, and the card is its own size again, when
    // the dialog closes or shows another message (the panel destroys it).
    void ShowFigure(engine::Object& figure, engine::Vec2 size);
    // Takes the figure away now (null when there is none).
    void ClearFigure();
    engine::Object* figure() const { return figure_.get(); }

    engine::Handle<engine::Object> card;  // the panel's card, behind the texts and buttons
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> msg;
    engine::Handle<engine::Button> butClose;
    // Shown only on a question. A layout without them leaves a question with its close button.
    engine::Handle<engine::Button> butOk;
    engine::Handle<engine::Button> butCancel;
    // The close button's place in the button row (a message) and in the corner (a question).
    engine::Vec2 closeRowPos{0, 0}, closeRowSize{0, 0};
    engine::Vec2 closeCornerPos{0, 0}, closeCornerSize{0, 0};
    std::function<void(bool)> action;

private:
    void listen(const engine::Handle<engine::Button>& button, int& listener, bool answer);
    void unlisten(const engine::Handle<engine::Button>& button, int& listener);
    void arrange();
    void display(const DialogConfig& config);

    // Where the template put the card and what is on it, before a figure moved them.
    struct Placed {
        engine::Handle<engine::Object> object;
        engine::Vec2 centre, size;
    };
    void layOutFigure();
    std::vector<Placed> placed_;
    engine::Handle<engine::Object> figure_;
    engine::Vec2 figureSize_{0, 0};
    std::deque<DialogConfig> waiting_;
    bool question_ = false;
    int closeListener_ = 0;
    int okListener_ = 0;
    int cancelListener_ = 0;
};
