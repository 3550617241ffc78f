/*
 * Sends analytics events over the bridge, with level and score as texts. Nothing is queued or
 * answered, so an event sent while there is no bridge is dropped.
 */
#include "shell/kel/TjAndroid.h"

#include "shell/kel/AndroidBridge.h"

namespace Kel {

void TjAndroid::TJCustomEvent(const std::string& eventId) {
    AndroidBridge::Call("TJCustomEvent", {eventId});
}
void TjAndroid::TJCustomEvent(const std::string& eventId, const EventAttributes& attributes) {
    // Copied pair by pair into the bridge's own type, so order and repeated keys stay as the
    // caller gave them.
    engine::StringPairs map;
    for (const auto& [key, value] : attributes) map.emplace_back(key, value);
    AndroidBridge::Call("TJCustomEvent", {eventId, map});
}
void TjAndroid::StartLevel(const std::string& level) {
    AndroidBridge::Call("startLevel", {level});
}
void TjAndroid::FinishLevel(const std::string& level, const std::string& score) {
    AndroidBridge::Call("finishLevel", {level, score});
}
void TjAndroid::FailLevel(const std::string& level, const std::string& score) {
    AndroidBridge::Call("failLevel", {level, score});
}

}  // namespace Kel
