/*
 * Destroys the interstitial's object on close and empties the handle.
 */
#include "ads/AdmobInterstitial.h"

#include "engine/World.h"

void AdmobInterstitial::OnAdClosed() {
    if (engine::Object* ad = interstitial.get()) world().destroy(*ad);
    interstitial.reset();
}
