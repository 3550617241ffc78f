/*
 * Forwards analytics events to the platform object that CreatePlatform() supplies, without
 * changing or storing them.
 */
#include "shell/kel/TjManager.h"

#include "shell/kel/TjAndroid.h"

namespace Kel {

std::unique_ptr<TjBase> TjManager::CreatePlatform() {
    return std::make_unique<TjAndroid>();
}

// The null test keeps this from replacing the implementation Instance() has already made; on a
// scene-placed manager, platform() calls it before the first event goes out.
void TjManager::init() {
    if (!mInterface) {
        mInterface = CreatePlatform();
        mInterface->init();
    }
}

void TjManager::TJCustomEvent(const std::string& eventId) {
    platform().TJCustomEvent(eventId);
}
void TjManager::TJCustomEvent(const std::string& eventId, const EventAttributes& attributes) {
    platform().TJCustomEvent(eventId, attributes);
}
void TjManager::StartLevel(const std::string& level) {
    platform().StartLevel(level);
}
void TjManager::FinishLevel(const std::string& level, const std::string& score) {
    platform().FinishLevel(level, score);
}
void TjManager::FailLevel(const std::string& level, const std::string& score) {
    platform().FailLevel(level, score);
}

}  // namespace Kel
