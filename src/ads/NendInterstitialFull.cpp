/*
 * Activates the full-board object; with an empty handle, Show does nothing.
 */
#include "ads/NendInterstitialFull.h"

#include "engine/World.h"

void NendInterstitialFull::Show() {
    if (engine::Object* ad = fullBoardAd.get()) ad->setActive(true);
}
