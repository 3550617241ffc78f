/*
 * Passes the game's requests to the platform object and brings the SDK's later answers back to the
 * waiting callbacks. Requests leave through platform(), which makes the implementation if it is
 * still absent. Answers arrive as text messages, and each uses up the one callback stored for its
 * kind.
 */
#include "shell/kel/CoreManager.h"

#include "engine/Log.h"
#include "shell/kel/CoreAndroid.h"

namespace Kel {

namespace {
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}
}  // namespace

CoreManager::CoreManager() {
    // Both names must match the messages the SDK sends, or the stored callbacks are not reached.
    onMessage("GetGameConfigCallBack", [this](const std::string& text) { GetGameConfigCallBack(text); });
    onMessage("RequestPermissionsCallBack",
              [this](const std::string& text) { RequestPermissionsCallBack(text); });
}

std::unique_ptr<CoreBase> CoreManager::CreatePlatform() {
    return std::make_unique<CoreAndroid>();
}

// Does nothing after Instance() has run createPlatform(); the body serves a scene-placed manager,
// through platform().
void CoreManager::init() {
    if (!mInterface) {
        mInterface = CreatePlatform();
        mInterface->init();
    }
}

void CoreManager::InitGameConfig(int32_t version) {
    platform().InitGameConfig(version);
}
std::string CoreManager::GetConfigValue(const std::string& key) {
    return platform().GetConfigValue(key);
}
std::string CoreManager::GetCustomSwitch(const std::string& key) {
    return platform().GetCustomSwitch(key);
}
std::string CoreManager::getConfigFenloValue(const std::string& key) {
    return platform().getConfigFenloValue(key);
}
void CoreManager::OpenPrivacyPolicy() {
    platform().OpenPrivacyPolicy();
}
void CoreManager::OpenUserAgreementByWeb() {
    platform().OpenUserAgreementByWeb();
}
void CoreManager::ShowYXDebugDialog() {
    platform().ShowYXDebugDialog();
}
bool CoreManager::GrantedPermission(const std::string& per) {
    return platform().GrantedPermission(per);
}

// Joins without a trailing separator: {"A", "B"} gives "A#B", and an empty list gives "". A second
// request replaces a callback still waiting.
void CoreManager::RequestPermission(const std::vector<std::string>& per, PermissionCallback func) {
    std::string joined;
    for (size_t i = 0; i < per.size(); ++i) joined += (i ? "#" : "") + per[i];
    engine::Log::debug("CoreManager RequestPermission per = " + joined);
    // Stored before the platform call, so an answer arriving during that call finds it.
    requestPermissionCallBack = std::move(func);
    platform().RequestPermission(joined);
}

void CoreManager::GetGameConfigCallBack(const std::string& result) {
    if (!getGameConfigCallFun) return;
    // Cleared before the call, so a handler that registers its successor keeps it.
    auto callback = std::move(getGameConfigCallFun);
    getGameConfigCallFun = nullptr;
    // Only the exact text "0" reports success; "" or "1" reports false.
    callback(result == "0");
}

void CoreManager::RequestPermissionsCallBack(const std::string& param) {
    engine::Log::debug("RequestPermissionsCallBack ret: " + param);
    if (blank(param)) return;
    std::string why;
    auto permission = Permission::fromJson(param, &why);
    if (!permission) {
        // An answer we cannot read leaves the request pending rather than guessing its outcome.
        engine::Log::error("RequestPermissionsCallBack: unreadable answer (" + why + ")");
        return;
    }
    if (!requestPermissionCallBack) return;
    auto callback = std::move(requestPermissionCallBack);
    requestPermissionCallBack = nullptr;
    callback(permission->status == 0, *permission);
}

}  // namespace Kel
