#pragma once
// The publisher's dialog panel: a title, a message and one close button. Closing it, by the
// button or by a tap on its background, reports true to the dialog's action.
#include <functional>
#include <string>

#include "engine/Handle.h"
#include "engine/ui/UI.h"
#include "shell/UIBase.h"

struct DialogConfig {
    std::string title;
    std::string msg;
    std::function<void(bool)> action;
};

class DialogPanel : public DAVAVUD::UIBase {
public:
    // data must hold a DialogConfig; anything else leaves the texts and the action unchanged.
    void Show(std::any data = {}) override;
    void Hide() override;
    void BgClick() override;

    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> msg;
    engine::Handle<engine::Button> butClose;
    std::function<void(bool)> action;

private:
    int closeListener_ = 0;
};
