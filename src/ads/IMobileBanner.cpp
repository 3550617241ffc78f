/*
 * Registers the spot and then shows it, both at creation; Show and Hide afterwards only change the
 * flag.
 */
#include "ads/IMobileBanner.h"

#include "ads/AdNetworkSdk.h"
#include "engine/World.h"
#include "online/Define.h"

void IMobileBanner::awake() {
    const Define& d = Define::get();
    adnet::callSdk(adnet::kIMobileClass, "registerSpotInline",
                   {d.IMOBILE_DIALOG_PERTNER_ID, d.IMOBILE_DIALOG_MEDIA_ID, androidIds.spotId});
    engine::World& w = world();
    if (w.bridge().hasClass(adnet::kIMobileClass)) {
        auto id = w.bridge().callStatic(adnet::kIMobileClass, "showAdForBottomCenter", {androidIds.spotId});
        // The bridge returns a variant; adViewId stays -1 unless it holds an int32_t.
        if (auto* value = std::get_if<int32_t>(&id)) adViewId = *value;
    }
    isShowing = true;
}
