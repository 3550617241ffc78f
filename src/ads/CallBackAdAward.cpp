/*
 * Looks awards up by linear scan; the first of duplicate keys wins.
 */
#include "ads/CallBackAdAward.h"

int32_t CallBackAdAward::awardFor(DAVAVUD::ADNAME name) const {
    for (const auto& entry : backCoin)
        if (entry.key == name) return entry.award;
    return 0;
}
