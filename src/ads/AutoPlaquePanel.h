#pragma once
// The automatic interstitial's panel: stays hidden unless the publisher's switch allows it, and
// opens the level_win interstitial either way; a tap hides it.
#include "shell/UIBase.h"

class AutoPlaquePanel : public DAVAVUD::UIBase {
public:
    void Show(std::any data = {}) override;
    void BgClick() override;
};
