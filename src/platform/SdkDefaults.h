#pragma once
// What the publisher SDK stand-in answers when the settings file says nothing: every default of
// its settings in one place. The keys (defaults in brackets):
//   ads.ready.<placement> (true), ads.outcome.<placement> ("success" | "failed" | "notready"),
//   ads.autoCloseSeconds (5), ads.rewardedPlacements (["game_win"]),
//   ads.firstDelaySeconds (300), ads.sessionDelaySeconds (60), ads.minIntervalSeconds (300),
//   permissions.storage ("ask" | "granted" | "denied"), sdk.supportExit (false),
//   sdk.config ({"jg":"40","hthd":"5"}), sdk.configResult ("0"), sdk.customSwitches ({"vlogo":"1"}),
//   sdk.fenlo ({"Email":"support@hoglet.example","QQ":"123456"}), sdk.toastSeconds (2).
#include <nlohmann/json.hpp>

namespace platform::sdk_defaults {

inline constexpr bool kAdReady = true;
inline constexpr const char* kAdOutcome = "success";
// The number settings' defaults and ranges are in engine/NumberSettings.h: ads.autoCloseSeconds,
// ads.firstDelaySeconds, ads.sessionDelaySeconds and ads.minIntervalSeconds (the frequency policy of
// platform/SdkAdPolicy.h), sdk.toastSeconds.
// The one rewarded placement when ads.rewardedPlacements is not a list.
inline constexpr const char* kRewardedPlacement = "game_win";
inline constexpr const char* kStoragePermission = "ask";
inline constexpr bool kSupportExit = false;
inline constexpr const char* kConfigResult = "0";

inline nlohmann::json config() {
    return {{"jg", "40"}, {"hthd", "5"}};
}
inline nlohmann::json customSwitches() {
    return {{"vlogo", "1"}};
}
inline nlohmann::json fenlo() {
    return {{"Email", "support@hoglet.example"}, {"QQ", "123456"}};
}

}  // namespace platform::sdk_defaults
