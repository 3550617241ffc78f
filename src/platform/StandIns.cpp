/*
 * Answers the game's native calls inside this process. Bridge picks the target by class name, the
 * SDK or the dialog plugin, and sends activity calls to the switches; each target then looks up
 * the method itself. StandIns owns them all, and attach has to come before current() can find it
 * through the running world.
 */
#include "platform/StandIns.h"

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace platform {

// The world's native bridge: the SDK's bridge class and the native dialog plugin as named
// classes, and the activity with its switches.
class StandIns::Bridge : public engine::NativeBridge {
public:
    explicit Bridge(StandIns& owner) : owner_(owner) {}
    bool hasClass(const std::string& className) const override {
        return className == kPublisherSdkClass || className == kNativeDialogClass;
    }
    bool hasActivity() const override { return true; }
    engine::BridgeValue callStatic(const std::string& className, const std::string& method,
                                   const std::vector<engine::BridgeValue>& args) override {
        if (className == kPublisherSdkClass) return owner_.sdk().call(method, args);
        if (className == kNativeDialogClass) return owner_.nativeDialog().call(method, args);
        // An unknown class is only logged, and the caller gets an empty value back.
        engine::Log::warning("native bridge stand-in: no class \"" + className + "\" (" + method + ")");
        return {};
    }
    engine::BridgeValue callActivity(const std::string& method,
                                     const std::vector<engine::BridgeValue>& args) override {
        return owner_.activity().call(method, args);
    }

private:
    StandIns& owner_;
};

// The settings are kept by reference and must outlive this object. The body reads dataDir_, since
// the parameter has been moved from by then.
StandIns::StandIns(const engine::Settings& settings, std::filesystem::path dataDir)
    : settings_(settings), dataDir_(std::move(dataDir)) {
    activity_ = std::make_unique<ActivitySwitches>(settings_);
    nativeDialog_ = std::make_unique<NativeDialog>();
    // Takes the switches by reference, so they are made first; members are destroyed in reverse
    // order of declaration, which ends the SDK before them.
    sdk_ = std::make_unique<PublisherSdk>(settings_, dataDir_, *activity_);
    notifications_ = std::make_unique<LocalNotifications>(dataDir_ / "notifications.json",
                                                          settings_.getBool("notifications.desktop", true));
    bridge_ = std::make_unique<Bridge>(*this);
}

std::unique_ptr<StandIns> StandIns::create(const engine::Settings& settings, std::filesystem::path dataDir) {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<StandIns>(new StandIns(settings, std::move(dataDir)));
}

// Defined here because destroying bridge_ needs the complete Bridge class, which the header only
// declares.
StandIns::~StandIns() = default;

StandIns* StandIns::current() {
    return engine::World::running("platform::StandIns::current()").singleton<StandIns>();
}

engine::NativeBridge& StandIns::bridge() {
    return *bridge_;
}

void StandIns::attach(engine::World& world) {
    world.registerSingleton<StandIns>(*this, life_);
    sdk_->attach(world);
}

void StandIns::frame(engine::World& world) {
    sdk_->frame(world);
    notifications_->frame(world);
}

}  // namespace platform
