#pragma once
// The table of coin awards per rewarded placement (a data asset of the publisher's kit; nothing in
// this game reads it).
#include <cstdint>
#include <vector>

#include "shell/AdManager.h"

struct BackCoin {
    DAVAVUD::ADNAME key = DAVAVUD::ADNAME::NONE;
    int32_t award = 0;
};

struct CallBackAdAward {
    std::vector<BackCoin> backCoin;
    // The award for a placement, 0 when it has none.
    int32_t awardFor(DAVAVUD::ADNAME name) const;
};
