#pragma once
// What the pet's life asks of the game's ad layer: a reset of the game takes the banner down. The
// ad-network manager above implements it; the app hub finds it by type in its scene.

class BannerAds {
public:
    virtual ~BannerAds() = default;
    virtual void HideBanner() = 0;
};
