#pragma once
// A coin-award panel showing an award amount. Nothing in this game opens it; it is kept for the
// publisher's kit.
#include <string>

#include "engine/Handle.h"
#include "engine/ui/UI.h"
#include "shell/UIBase.h"

class CoinAwardPanel : public DAVAVUD::UIBase {
public:
    // data may hold an int32_t award amount, written into the label.
    void Show(std::any data = {}) override;
    void BgClick() override { Hide(); }

    engine::Handle<engine::Text> m_AwardText;
};
