/*
 * Creates one bridge per world and routes SDK calls to a static Java method or to the current
 * activity. Set-up picks the target once, and call() relies on that choice afterwards.
 */
#include "shell/kel/AndroidBridge.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace Kel {

AndroidBridge* AndroidBridge::Instance() {
    engine::World& world = engine::World::running("Kel::AndroidBridge::Instance()");
    // Held through the whole set-up. The mutex is not recursive, so OnSingletonInit() must not
    // call Instance().
    std::lock_guard<std::mutex> lock(mLock);
    // One bridge per run of the game: each world (tests run many) has its own set-up.
    std::unique_ptr<AndroidBridge>& held = world.perWorld<Held>().bridge;
    if (!held) {
        auto created = std::make_unique<AndroidBridge>();
        // Must precede OnSingletonInit(), which reaches the native side through world_.
        created->world_ = &world;
        created->OnSingletonInit();
        // Without an activity the bridge is not kept: the next use tries the set-up again.
        if (created->setUpFailed_) return nullptr;
        held = std::move(created);
    }
    return held.get();
}

void AndroidBridge::OnSingletonInit() {
    engine::NativeBridge& native = world_->bridge();
    // The first class found wins; if both are missing, androidBridgeClass_ stays empty and call()
    // falls back to the activity.
    for (const char* name : {kBridgeClass, kFallbackBridgeClass}) {
        if (native.hasClass(name)) {
            androidBridgeClass_ = name;
            break;
        }
        engine::Log::warning(std::string("AndroidBridge:OnsingletonInit can't find '") + name + "'");
    }
    curActivity_ = native.hasActivity();
    if (!curActivity_) {
        engine::Log::error("AndroidManger curActivity is null !");
        setUpFailed_ = true;
    }
}

engine::BridgeValue AndroidBridge::call(const std::string& funName,
                                        const std::vector<engine::BridgeValue>& args) {
    if (androidBridgeClass_) return world_->bridge().callStatic(*androidBridgeClass_, funName, args);
    return world_->bridge().callActivity(funName, args);
}

engine::BridgeValue AndroidBridge::callActivity(const std::string& funName,
                                                const std::vector<engine::BridgeValue>& args) {
    // The empty value becomes T's default in as<T>().
    if (!curActivity_) return {};
    return world_->bridge().callActivity(funName, args);
}

}  // namespace Kel
