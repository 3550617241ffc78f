#pragma once
// An interstitial of the nend network, loaded at creation.
#include <cstdint>
#include <string>

#include "ads/AdNetworkIds.h"
#include "engine/Component.h"
#include "engine/Handle.h"

class NendInterstitial : public engine::Component {
public:
    void awake() override;
    void Show();
    NendAdIds androidIds, iosIds;
};
