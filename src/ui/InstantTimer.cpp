#include "ui/InstantTimer.h"

#include "engine/World.h"

InstantTimer* InstantTimer::Instance() {
    engine::World& w = engine::World::running("InstantTimer::Instance()");
    if (auto* existing = w.singleton<InstantTimer>()) return existing;
    engine::Object& obj = w.createObject("InstantTimer");
    auto& timer = obj.addComponent<InstantTimer>();
    w.keepAcrossLoads(obj);
    w.registerSingleton(timer);
    return &timer;
}

void InstantTimer::Wait(float sec, std::function<void()> callback) {
    startRoutine(Delay(sec, std::move(callback)));
}

engine::Routine InstantTimer::Delay(float sec, std::function<void()> callback) {
    co_await engine::seconds(sec);
    if (callback) callback();
}
