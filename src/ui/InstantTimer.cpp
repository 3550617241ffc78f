/*
 * Runs each wait as its own routine on one shared object, so several can overlap; an empty
 * callback is skipped after its delay.
 */
#include "ui/InstantTimer.h"

#include "engine/World.h"

InstantTimer* InstantTimer::Instance() {
    return &engine::World::running("InstantTimer::Instance()")
                .singletonOnItsOwnObject<InstantTimer>("InstantTimer");
}

void InstantTimer::Wait(float sec, std::function<void()> callback) {
    startRoutine(Delay(sec, std::move(callback)));
}

engine::Routine InstantTimer::Delay(float sec, std::function<void()> callback) {
    co_await engine::seconds(sec);
    if (callback) callback();
}
