#pragma once
// The nend network's native-ad card: counts its delay like the i-mobile one but never loads an ad.
#include <cstdint>
#include <string>

#include "ads/IMobileNativeAd.h"

class NendNativeAd : public IMobileNativeAd {
protected:
    void initialise() override { isInit = true; }  // counts the delay, never loads an ad
};
