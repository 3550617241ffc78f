#pragma once
// A native-ad card of the i-mobile network: loaded after a delay, its title cut to fit and
// optionally typed in letter by letter, its picture popping in.
#include <cstdint>
#include <string>

#include "ads/AdNetworkIds.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/render/Tween.h"
#include "engine/ui/UI.h"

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
