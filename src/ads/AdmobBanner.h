#pragma once
// An AdMob banner; its banner view is never created in this edition.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class AdmobBanner : public engine::Component {
public:
    void awake() override { adId = anAdId; }
    void Show();
    void Hide();
    void OnAdShown() { isShowing = true; }
    std::string anAdId, iOSAdId, adId;
    engine::Handle<engine::Object> bannerView;  // nothing creates it in this edition
    bool isShowing = false;
};
