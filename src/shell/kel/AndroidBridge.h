#pragma once
// The calls into the publisher SDK's Android side. Every SDK operation goes to a static method of
// the SDK's bridge class "com.tarnell.game.AndroidBridge" (or of its fallback class), or, with
// neither class present, to the current activity; the switches of the activity go to the activity.
// One bridge per run of the game; the set-up is tried again on every use while it fails.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Services.h"
#include "shell/kel/Singleton.h"

namespace engine {
class World;
}

namespace Kel {

class AndroidBridge : public Extend::ISingleton {
public:
    static constexpr const char* kBridgeClass = "com.tarnell.game.AndroidBridge";
    // The older entry point the SDK still ships for games built against its first release.
    static constexpr const char* kFallbackBridgeClass = "com.tarnell.sdk.GameBridge";

    // The bridge of the current world; null (after the error "AndroidManger curActivity is null !")
    // while the app has no current activity, or when no world exists.
    static AndroidBridge* Instance();

    void OnSingletonInit() override;

    // An SDK operation: the bridge class's static method, else the activity's method.
    void CallFun(const std::string& funName) { call(funName, {}); }
    void CallFun(const std::string& funName, const std::vector<engine::BridgeValue>& args) {
        call(funName, args);
    }
    template <class T>
    T CallFun(const std::string& funName, const std::vector<engine::BridgeValue>& args = {}) {
        return as<T>(call(funName, args));
    }

    // A method of the current activity; with no activity nothing is called and T's default answers.
    void CallActivityFun(const std::string& funName) { callActivity(funName, {}); }
    void CallActivityFun(const std::string& funName, const std::vector<engine::BridgeValue>& args) {
        callActivity(funName, args);
    }
    template <class T>
    T CallActivityFun(const std::string& funName, const std::vector<engine::BridgeValue>& args = {}) {
        return as<T>(callActivity(funName, args));
    }

    // Static forms for callers that do not hold the bridge: with no bridge they answer T's default.
    template <class T>
    static T Call(const std::string& funName, const std::vector<engine::BridgeValue>& args = {}) {
        AndroidBridge* bridge = Instance();
        return bridge ? bridge->CallFun<T>(funName, args) : T{};
    }
    static void Call(const std::string& funName, const std::vector<engine::BridgeValue>& args = {}) {
        if (AndroidBridge* bridge = Instance()) bridge->CallFun(funName, args);
    }
    template <class T>
    static T CallActivity(const std::string& funName, const std::vector<engine::BridgeValue>& args = {}) {
        AndroidBridge* bridge = Instance();
        return bridge ? bridge->CallActivityFun<T>(funName, args) : T{};
    }

    // The SDK class the calls go to; absent when the activity takes them.
    const std::optional<std::string>& androidBridgeClass() const { return androidBridgeClass_; }
    bool curActivity() const { return curActivity_; }

    // Converts a bridge answer: bool, int32_t and std::string are understood; anything else
    // (including an answer of another type) gives T's default.
    template <class T>
    static T as(const engine::BridgeValue& value) {
        if (auto* v = std::get_if<T>(&value)) return *v;
        return T{};
    }

private:
    engine::BridgeValue call(const std::string& funName, const std::vector<engine::BridgeValue>& args);
    engine::BridgeValue callActivity(const std::string& funName,
                                     const std::vector<engine::BridgeValue>& args);

    engine::World* world_ = nullptr;
    std::optional<std::string> androidBridgeClass_;
    bool curActivity_ = false;
    bool setUpFailed_ = false;

    // The world's bridge.
    struct Held {
        std::unique_ptr<AndroidBridge> bridge;
    };
    // The SDK layer creates its plain singletons under a lock.
    static inline std::mutex mLock;
};

}  // namespace Kel
