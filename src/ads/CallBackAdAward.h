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
};
