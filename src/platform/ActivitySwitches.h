#pragma once
// The stand-in for the app's Android activity: the publisher's switches read by the game, from the
// settings "activity.debugMenu", "activity.reviewMode", "activity.logEnable", "activity.drivingAd",
// "activity.emailVivo", "activity.emailOppo" (all false by default).
#include <string>
#include <vector>

#include "engine/Services.h"

namespace engine {
class Settings;
}

namespace platform {

class ActivitySwitches {
public:
    explicit ActivitySwitches(const engine::Settings& settings);
    // Answers the activity method; unknown methods answer nothing (and are logged once each).
    engine::BridgeValue call(const std::string& method, const std::vector<engine::BridgeValue>& args);

    bool debugMenu = false;
    bool reviewMode = false;
    bool logEnable = false;
    bool drivingAd = false;
    bool emailVivo = false;
    bool emailOppo = false;

private:
    std::vector<std::string> unknownSeen_;
};

}  // namespace platform
