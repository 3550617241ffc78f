/*
 * Reaches ad SDKs through the running world's native bridge, and shortens ad titles without
 * splitting a UTF-8 character.
 */
#include "ads/AdNetworkSdk.h"

#include "engine/World.h"

namespace adnet {

bool callSdk(const std::string& className, const std::string& method, std::vector<engine::BridgeValue> args) {
    engine::NativeBridge& bridge = engine::World::running("the ad networks' SDK bridge").bridge();
    if (!bridge.hasClass(className)) return false;
    bridge.callStatic(className, method, args);
    // True means the class was found, not that the method succeeded.
    return true;
}

std::string clipTitle(const std::string& title, int maxLen) {
    // Counted in characters (UTF-8 code points), not bytes.
    std::vector<size_t> starts;
    for (size_t i = 0; i < title.size(); ++i)
        if ((static_cast<unsigned char>(title[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (maxLen <= 0 || static_cast<int>(starts.size()) <= maxLen) return title;
    // With maxLen 5, six characters are cut at starts[4]: four stay, plus the ellipsis.
    return title.substr(0, starts[static_cast<size_t>(maxLen - 1)]) + "…";
}

}  // namespace adnet
