/*
 * Loads with the Android ids at creation, so that Show only has to ask for display.
 */
#include "ads/NendInterstitial.h"

#include "ads/AdNetworkSdk.h"
#include "engine/World.h"

void NendInterstitial::awake() {
    adnet::callSdk(adnet::kNendInterstitialClass, "loadAd", {androidIds.API_KEY, androidIds.SPOT_ID});
}

void NendInterstitial::Show() {
    adnet::callSdk(adnet::kNendInterstitialClass, "showAd", {});
}
