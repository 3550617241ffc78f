#include "shell/kel/AndroidBridge.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/kel/WorldLife.h"

namespace Kel {

AndroidBridge* AndroidBridge::Instance() {
    engine::World* world = engine::World::current();
    if (!world) return nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    // One bridge per run of the game: a new world (tests run many) gets its own set-up.
    if (mInstance && !Extend::WorldLife::same(mInstance->worldLife_, *world)) mInstance.reset();
    if (!mInstance) {
        auto created = std::make_unique<AndroidBridge>();
        created->world_ = world;
        created->worldLife_ = Extend::WorldLife::of(*world);
        created->OnSingletonInit();
        // Without an activity the bridge is not kept: the next use tries the set-up again.
        if (created->setUpFailed_) return nullptr;
        mInstance = std::move(created);
    }
    return mInstance.get();
}

void AndroidBridge::OnSingletonInit() {
    engine::NativeBridge& native = world_->bridge();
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
    if (!curActivity_) return {};
    return world_->bridge().callActivity(funName, args);
}

}  // namespace Kel
