#pragma once
// What the pet's life asks of the game's ad layer: a reset of the game takes the banner down. The
// ad-network manager above implements it; the app hub finds it by type in its scene.
#include "engine/Component.h"
#include "engine/Handle.h"

class BannerAds {
public:
    virtual ~BannerAds() = default;
    virtual void HideBanner() = 0;

    // A safe reference to the implementation, which is always a component.
    static engine::Handle<BannerAds> handleOf(BannerAds* ads) {
        auto* component = dynamic_cast<engine::Component*>(ads);
        return component ? engine::Handle<BannerAds>(ads, component->lifeToken())
                         : engine::Handle<BannerAds>();
    }
};
