#include "ads/OpenIsHT.h"

#include "engine/Object.h"
#include "engine/ui/UI.h"
#include "shell/kel/ADManager.h"

void OpenIsHT::onEnable() {
    startRoutine(openLater());
}

void OpenIsHT::onDisable() {
    // A deactivated object's routines stop with it; stop them too when only the component is disabled.
    stopAllRoutines();
    if (Kel::ADManager* ads = Kel::ADManager::Instance()) ads->CloseAd("mini_video");
}

engine::Routine OpenIsHT::openLater() {
    co_await engine::seconds(kOpenDelay);
    engine::UIRect* rect = object().getComponent<engine::UIRect>();
    Kel::ADManager* ads = Kel::ADManager::Instance();
    if (rect && ads) ads->OpenYsAdWhenReady(*rect, "mini_video");
}
