#pragma once
// Everything the phone's side provides, standing in on the desktop: the native bridge (the
// publisher SDK's bridge class, the activity's switches, the native dialog plugin), the
// local-notification service and the analytics record. GameApp creates it from the settings and
// the data folder, installs bridge() as the world's bridge, attaches the world once it exists and
// calls frame() after every frame. The world must be destroyed before the stand-ins.
#include <filesystem>
#include <memory>

#include "engine/Services.h"
#include "platform/ActivitySwitches.h"
#include "platform/AnalyticsClient.h"
#include "platform/LocalNotifications.h"
#include "platform/NativeDialog.h"
#include "platform/PublisherSdk.h"

namespace engine {
class Settings;
class World;
}  // namespace engine

namespace platform {

class StandIns {
public:
    static std::unique_ptr<StandIns> create(const engine::Settings& settings, std::filesystem::path dataDir);
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // The stand-ins attached to the running world (engine::WorldScope), or null when that world has none.
    static StandIns* current();

    engine::NativeBridge& bridge();
    void attach(engine::World& world);
    void frame(engine::World& world);

    PublisherSdk& sdk() { return *sdk_; }
    ActivitySwitches& activity() { return *activity_; }
    NativeDialog& nativeDialog() { return *nativeDialog_; }
    LocalNotifications& notifications() { return *notifications_; }
    AnalyticsLog& analytics() { return analytics_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    const engine::Settings& settings() const { return settings_; }

private:
    StandIns(const engine::Settings& settings, std::filesystem::path dataDir);
    class Bridge;

    const engine::Settings& settings_;
    std::filesystem::path dataDir_;
    std::unique_ptr<ActivitySwitches> activity_;
    std::unique_ptr<NativeDialog> nativeDialog_;
    std::unique_ptr<PublisherSdk> sdk_;
    std::unique_ptr<LocalNotifications> notifications_;
    AnalyticsLog analytics_;
    std::unique_ptr<Bridge> bridge_;
    // Ends the world's record of these stand-ins when they go.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace platform
