/*
 * Requests the publisher's configuration once at start and, if the fetch succeeded, turns its "jg"
 * text into the automatic interstitial's interval. The callback is set before the request goes
 * out, so even an immediate answer reaches OnConfig.
 */
#include "ads/GetWebManager.h"

#include <charconv>

#include "ads/AutoPlaqueManager.h"
#include "engine/Log.h"
#include "shell/kel/CoreManager.h"

std::optional<int32_t> parseInt32(const std::string& text) {
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus sign but no plus, so a leading '+' is stepped over: "+40" gives
    // 40.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Comparing ptr with end refuses a partly read text: "40 " stops at the space and gives
    // nothing.
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

GetWebManager* GetWebManager::Instance() {
    return engine::World::running("GetWebManager::Instance()").singleton<GetWebManager>();
}

void GetWebManager::awake() {
    world().takeOverSingleton(*this);
}

void GetWebManager::start() {
    Kel::CoreManager* core = Kel::CoreManager::Instance();
    if (!core) return;
    core->getGameConfigCallFun = [self = engine::handleOf(this)](bool result) {
        if (GetWebManager* m = self.get()) m->OnConfig(result);
    };
    core->InitGameConfig(1);
}

void GetWebManager::OnConfig(bool result) {
    engine::Log::debug(std::string("Fectched...result") + (result ? "True" : "False"));
    if (result) {
        IsResult = true;
        Kel::CoreManager* core = Kel::CoreManager::Instance();
        std::string value = core ? core->GetConfigValue("jg") : std::string();
        engine::Log::debug("Fectched...jg" + value);
        // Text that is not a whole number leaves the interval unchanged.
        if (auto seconds = parseInt32(value)) {
            if (auto* plaque = DAVAVUD::AutoPlaqueManager::Instance()) plaque->IsPlaqueTime = *seconds;
        }
    }
    DAVAVUD::AutoPlaqueManager::Instance();
}
