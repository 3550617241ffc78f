#pragma once
// How the game's own ad-network wrappers reach the networks' SDKs: through the native bridge by
// class name. No network SDK ships with this game, so on a device without them (and on the
// desktop) every call finds no class and does nothing.
#include <string>
#include <vector>

#include "engine/Services.h"

namespace adnet {
constexpr const char* kIMobileClass = "jp.co.imobile.sdkads.android.ImobileSdkAd";
constexpr const char* kNendInterstitialClass = "net.nend.android.NendAdInterstitial";
// Calls a network SDK's static method when that class exists; answers whether it was called.
bool callSdk(const std::string& className, const std::string& method, std::vector<engine::BridgeValue> args);
// The title as the native-ad card shows it: at most maxLen characters, a longer one cut to
// maxLen - 1 characters and "…".
std::string clipTitle(const std::string& title, int maxLen);
}  // namespace adnet
