#pragma once
// A banner of the i-mobile network, centred at the bottom of the screen.
#include <cstdint>
#include <string>

#include "ads/AdNetworkIds.h"
#include "engine/Component.h"
#include "engine/Handle.h"

class IMobileBanner : public engine::Component {
public:
    void awake() override;
    void Show() { isShowing = true; }
    void Hide() { isShowing = false; }
    IMobileAdIds androidIds, iosIds;
    int32_t adViewId = -1;
    bool isShowing = false;
};
