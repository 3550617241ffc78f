/*
 * Opens and closes two SDK ad slots over rectangles held by the panel: one follows an on/off flag,
 * the other a counter of hide requests.
 */
#include "shell/YuansHTPanel.h"

#include "engine/World.h"
#include "shell/kel/ADManager.h"

namespace {
constexpr const char* kNativeSlot = "load_msg";
constexpr const char* kPromotionSlot = "mini_video";
}  // namespace

YuansHTPanel* YuansHTPanel::Instance() {
    return engine::World::running("YuansHTPanel::Instance()").singleton<YuansHTPanel>();
}

void YuansHTPanel::awake() {
    world().takeOverSingleton(*this);
}

// While the slot is open, another true is ignored even with a different type; changing the
// rectangle takes a false first.
void YuansHTPanel::SetYuans(bool state, YUANSTYPE type) {
    Kel::ADManager* ads = Kel::ADManager::Instance();
    if (state) {
        if (yuansState) return;
        yuansState = true;
        engine::UIRect* rect = Yuans[static_cast<size_t>(type)].get();
        if (ads && rect) ads->OpenYsAd(*rect, kNativeSlot);
    } else if (yuansState) {
        yuansState = false;
        if (ads) ads->CloseAd(kNativeSlot);
    }
}

void YuansHTPanel::HTState(bool value) {
    if (htNumber == 0 && value) {
        SetHT(true, value);
        return;
    }
    // From 1, true gives 0 and opens; two false calls then give 2, and it takes two true calls to
    // reopen.
    htNumber += value ? -1 : 1;
    SetHT(htNumber == 0, value);
}

void YuansHTPanel::SetHT(bool state, bool /*htState*/) {
    if (!Instance()) return;
    Kel::ADManager* ads = Kel::ADManager::Instance();
    if (!ads) return;
    if (!state) {
        // This also cancels a pending wait started by OpenYsAdWhenReady().
        ads->CloseAd(kPromotionSlot);
        return;
    }
    if (engine::UIRect* rect = Ht[static_cast<size_t>(htType)].get())
        ads->OpenYsAdWhenReady(*rect, kPromotionSlot);
}
