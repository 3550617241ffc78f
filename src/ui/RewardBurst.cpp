/*
 * Pops up a picture with a sound whenever the ad manager reports a rewarded video, animates it in
 * a coroutine and hides it again. onDestroy ends the subscription that start makes.
 */
#include "ui/RewardBurst.h"

#include <algorithm>

#include "audio/BgmManager.h"
#include "engine/CheckedCast.h"
#include "engine/World.h"
#include "shell/AdManager.h"

void RewardBurst::start() {
    if (auto* p = picture.get()) p->setActive(false);
    // The callback holds a handle, so a reward that arrives after this component is gone finds
    // null and does nothing.
    auto self = engine::handleOf(this);
    listener_ = DAVAVUD::AdManager::Instance().onRewarded.add([self](DAVAVUD::ADNAME) {
        if (RewardBurst* r = self.get()) r->show();
    });
}

void RewardBurst::onDestroy() {
    if (listener_) DAVAVUD::AdManager::Instance().onRewarded.remove(listener_);
}

void RewardBurst::show() {
    // A reward during a burst starts it over, so two routines never drive the same picture.
    stopAllRoutines();
    startRoutine(play());
}

engine::Routine RewardBurst::play() {
    engine::Object* p = picture.get();
    if (!p) co_return;
    showing_ = true;
    p->setActive(true);
    PlayGameSe(world(), "reward");
    auto* image = p->getComponent<engine::Image>();
    auto* group = p->getComponent<engine::CanvasGroup>();
    // It pops up, glows in two frames for a while, then fades out.
    float t = 0;
    while (t < SHOW_SECONDS) {
        // The scale grows from 0.4 to 1.2 at 0.25 s, then settles at 1.0 by 0.4 s; at 0.125 s it
        // is 0.8.
        float pop =
            t < 0.25f ? 0.4f + 0.8f * (t / 0.25f) : (t < 0.4f ? 1.2f - (t - 0.25f) / 0.15f * 0.2f : 1.0f);
        p->transform().localScale = {pop, pop, 1};
        if (image)
            image->sprite =
                std::string("Sprites/Moments/reward/") + (engine::clampedTo<int>(t * 4) % 2 ? "1" : "0");
        if (group) group->alpha = t > SHOW_SECONDS - 0.4f ? std::max(0.0f, (SHOW_SECONDS - t) / 0.4f) : 1.0f;
        co_await engine::nextFrame();
        t += world().time().unscaledDeltaTime;
    }
    p->setActive(false);
    showing_ = false;
}
