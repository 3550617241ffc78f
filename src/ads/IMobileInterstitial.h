#pragma once
// An interstitial of the i-mobile network (showing it does nothing in this edition).
#include <cstdint>
#include <string>

#include "ads/AdNetworkIds.h"
#include "engine/Component.h"
#include "engine/Handle.h"

class IMobileInterstitial : public engine::Component {
public:
    void awake() override { ids = androidIds; }
    void Show() {}
    IMobileAdIds androidIds, iosIds, ids;
};
