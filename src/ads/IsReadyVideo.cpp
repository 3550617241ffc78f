/*
 * Start takes a first readiness reading and launches a routine that rechecks until the placement
 * is ready, then ends. A click opens the ad, whose result goes to callBack and, on success, to the
 * handlers.
 */
#include "ads/IsReadyVideo.h"

#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/World.h"

void IsReadyVideo::setScale(engine::Vec3 scale) {
    transform().localScale = scale;
}

void IsReadyVideo::start() {
    openVideo = engine::handleOf(object().getComponent<engine::Button>());
    // Must be saved before the scale may be set to zero below, or the designed size would be lost.
    localState = transform().localScale;
    isAdReady = DAVAVUD::AdManager::Instance().IsAdReady(adName);
    setScale(isAdReady ? localState : engine::Vec3{0, 0, 0});
    startRoutine(readiness());
    if (engine::Button* button = openVideo.get()) {
        button->onClick.add([self = engine::handleOf(this)] {
            if (IsReadyVideo* v = self.get()) v->OpenAD();
        });
    }
}

engine::Routine IsReadyVideo::readiness() {
    while (!isAdReady) {
        co_await engine::seconds(kRecheckSeconds);
        isAdReady = DAVAVUD::AdManager::Instance().IsAdReady(adName);
        // A per-placement switch that the publisher's side may store; absent (0) shows the button.
        if (world().prefs().getInt(DAVAVUD::adNameText(adName), 0) == 0)
            setScale({1, 1, 1});
        else
            setScale(isAdReady ? localState : engine::Vec3{0, 0, 0});
    }
}

void IsReadyVideo::OpenAD() {
    auto self = engine::handleOf(this);
    // The ad may finish after this button is destroyed, so the callback goes through a handle.
    // callBack hears failures too.
    DAVAVUD::AdManager::Instance().OpenAd(adName, [self](bool state) {
        IsReadyVideo* v = self.get();
        if (!v) return;
        if (v->callBack) v->callBack(state);
        if (state)
            for (auto& action : v->handler)
                if (action) action();
    });
}
