#pragma once
// The dialog front: every dialog is shown on the publisher's dialog panel: a message with one close
// button that answers true, a question (the select forms) with OK (true) and Cancel (false). The three button
// labels still go to the native dialog plugin, whose answers "OnSubmit"/"OnCancel" arrive as messages to this
// object.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Object;
}

// What a dialog may carry beyond its texts and its action: the object it speaks for (a dialog still
// waiting its turn when that object has gone is dropped) and a call for when it comes on screen.
struct DialogExtras {
    engine::Handle<engine::Object> owner;
    std::function<void()> onShown;
};

class DialogManager : public engine::Component {
public:
    using Callback = std::function<void(bool)>;

    static DialogManager* Instance();

    void awake() override;
    void onDestroy() override;

    // Each shows its dialog at once, or queues it behind the one that is up.
    int32_t ShowSelectDialog(const std::string& msg, Callback del, const DialogExtras& extras = {});
    int32_t ShowSelectDialog(const std::string& title, const std::string& msg, Callback del,
                             const DialogExtras& extras = {});
    int32_t ShowSubmitDialog(const std::string& msg, Callback del, const DialogExtras& extras = {});
    int32_t ShowSubmitDialog(const std::string& title, const std::string& msg, Callback del,
                             const DialogExtras& extras = {});
    void SetLabel(const std::string& decide, const std::string& cancel, const std::string& close);
    void DissmissDialog(int32_t id);
    void OnSubmit(const std::string& idStr);
    void OnCancel(const std::string& idStr);

private:
    // A question gets OK and Cancel (true and false); a message one close button (true).
    void show(const std::string& title, const std::string& msg, Callback del, bool question,
              const DialogExtras& extras);
    void answer(const std::string& idStr, bool result);

    std::map<int32_t, Callback> _delegates;
    bool isInstance_ = false;
};
