#pragma once
// The game's own, dormant ad-network layer (i-mobile, nend, AdMob). Every operation is empty in
// this edition: all advertising goes through the publisher's placements (DAVAVUD::AdManager).
#include <functional>
#include <memory>
#include <vector>

#include "ads/AdTypeData.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "sim/BannerAds.h"

class IMobileBanner;
class IMobileInterstitial;
class NendInterstitial;
class NendInterstitialFull;
class AdmobBanner;
class AdmobInterstitial;

class AdManager : public engine::Component, public BannerAds {
public:
    void awake() override {}

    void ShowDilaogAd(int per);
    void ShowInst(int perCount, float delay);
    void ShowBanner();
    void HideBanner() override;

    // Fetches the ad-kind record from the server's ad-type address (nothing starts it here).
    engine::Routine GetJson(std::function<void(const AdTypeData&)> callback);

    // Template names for the networks' ads (editor data; none is ever copied in this edition).
    std::string imobileBannerTemplate, imobileInstTemplate, nendInstTemplate, nendInstFullTemplate,
        admobBannerTemplate, admobInstTemplate, imobileNativeTemplate, nendNativeTemplate;
    std::vector<engine::Handle<engine::Object>> nativeAdObjects;
    AdTypeData adTypeData;
    int32_t interstitialShowCount = 0;
    bool initEnd = false;

    engine::Handle<IMobileBanner> imobileBanner;
    engine::Handle<IMobileInterstitial> imobileInterstitial;
    engine::Handle<NendInterstitial> nendInterstitial;
    engine::Handle<NendInterstitialFull> nendInterstitialFull;
    engine::Handle<AdmobBanner> admobBanner;
    engine::Handle<AdmobInterstitial> admobInterstitial;

private:
    void InitBanner() {}
    void InitInst() {}
    void SetNativeAd() {}
};
