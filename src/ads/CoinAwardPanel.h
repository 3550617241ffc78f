#pragma once
// A coin-award panel and the table of awards per rewarded placement. Nothing in this game opens
// the panel or reads the table; they are kept for the publisher's kit.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"
#include "shell/UIBase.h"

struct BackCoin {
    DAVAVUD::ADNAME key = DAVAVUD::ADNAME::NONE;
    int32_t award = 0;
};

struct CallBackAdAward {
    std::vector<BackCoin> backCoin;
    // The award for a placement, 0 when it has none.
    int32_t awardFor(DAVAVUD::ADNAME name) const;
};

class CoinAwardPanel : public DAVAVUD::UIBase {
public:
    // data may hold an int32_t award amount, written into the label.
    void Show(std::any data = {}) override;
    void BgClick() override { Hide(); }

    engine::Handle<engine::Text> m_AwardText;
};
