#pragma once
// Thin wrappers over the three ad networks' SDKs. Each SDK is reached through the native bridge
// by its class name; no network SDK ships with this game, so on a device without them (and on
// the desktop) every call finds no class and does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Services.h"
#include "engine/render/Tween.h"
#include "engine/ui/UI.h"

struct IMobileAdIds {
    std::string spotId;
};
struct NendAdIds {
    std::string API_KEY;
    std::string SPOT_ID;
};

namespace adnet {
constexpr const char* kIMobileClass = "jp.co.imobile.sdkads.android.ImobileSdkAd";
constexpr const char* kNendInterstitialClass = "net.nend.android.NendAdInterstitial";
// Calls a network SDK's static method when that class exists; answers whether it was called.
bool callSdk(const std::string& className, const std::string& method, std::vector<engine::BridgeValue> args);
// The title as the native-ad card shows it: at most maxLen characters, a longer one cut to
// maxLen - 1 characters and "…".
std::string clipTitle(const std::string& title, int maxLen);
}  // namespace adnet

class IMobileBanner : public engine::Component {
public:
    void awake() override;
    void Show() { isShowing = true; }
    void Hide() { isShowing = false; }
    IMobileAdIds androidIds, iosIds;
    int32_t adViewId = -1;
    bool isShowing = false;
};

class IMobileInterstitial : public engine::Component {
public:
    void awake() override { ids = androidIds; }
    void Show() {}
    IMobileAdIds androidIds, iosIds, ids;
};

class IMobileNativeAd : public engine::Component {
public:
    void awake() override;
    void update() override;
    // The network's native-ad data (what its SDK delivers), applied to the card.
    void OnNativeAdData(const std::string& title, const std::string& description,
                        const std::string& sponsored);

    IMobileAdIds androidIds, iosIds;
    engine::Handle<engine::Image> bgImage;
    engine::Handle<engine::Text> AdTitle, AdDescription, AdSponcered;
    engine::Handle<engine::RawImage> AdImage;
    engine::Handle<engine::Tween> adImageUtScale;
    int32_t maxTitleLen = 12;
    bool isUseImageEffect = false;
    bool isUseTextEffect = false;
    float initDelaySec = 0;
    float textEffectLetterInterval = 0.1f;
    bool isInit = false;
    float initDelayTimer = 0;

protected:
    virtual void initialise();
    engine::Routine titleEffect(std::string title);
};

class NendNativeAd : public IMobileNativeAd {
protected:
    void initialise() override { isInit = true; }  // counts the delay, never loads an ad
};

class NendInterstitial : public engine::Component {
public:
    void awake() override;
    void Show();
    NendAdIds androidIds, iosIds;
};

class NendInterstitialFull : public engine::Component {
public:
    void Show();
    engine::Handle<engine::Object> fullBoardAd;  // nothing creates it in this edition
};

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

class AdmobInterstitial : public engine::Component {
public:
    void awake() override { adId = anAdId; }
    void Show() {}
    void OnAdClosed();
    std::string anAdId, iOSAdId, adId;
    engine::Handle<engine::Object> interstitial;
};
