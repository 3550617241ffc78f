#pragma once
// An AdMob interstitial; the object is destroyed when the ad closes.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class AdmobInterstitial : public engine::Component {
public:
    void awake() override { adId = anAdId; }
    void Show() {}
    void OnAdClosed();
    std::string anAdId, iOSAdId, adId;
    engine::Handle<engine::Object> interstitial;
};
