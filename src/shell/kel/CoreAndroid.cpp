/*
 * Turns each core operation into one named call through AndroidBridge's static Call(). Nothing is
 * kept here, so with no bridge the text getters answer "" and GrantedPermission answers false.
 */
#include "shell/kel/CoreAndroid.h"

#include "shell/kel/AndroidBridge.h"

namespace Kel {

void CoreAndroid::OpenPrivacyPolicy() {
    AndroidBridge::Call("openPrivacyPolicy");
}
void CoreAndroid::OpenUserAgreementByWeb() {
    AndroidBridge::Call("openUserAgreementByWeb");
}
std::string CoreAndroid::GetCustomSwitch(const std::string& key) {
    return AndroidBridge::Call<std::string>("getCustomSwitch", {key});
}
void CoreAndroid::InitGameConfig(int32_t version) {
    AndroidBridge::Call("initGameConfig", {version});
}
std::string CoreAndroid::GetConfigValue(const std::string& key) {
    return AndroidBridge::Call<std::string>("getConfigValue", {key});
}
std::string CoreAndroid::getConfigFenloValue(const std::string& key) {
    return AndroidBridge::Call<std::string>("getConfigFenloValue", {key});
}
void CoreAndroid::ShowYXDebugDialog() {
    AndroidBridge::Call("showYXDebugDialog");
}
// The Java method's name is plural, unlike this one. No outcome is returned here; it comes back
// later as a message to CoreManager.
void CoreAndroid::RequestPermission(const std::string& per) {
    AndroidBridge::Call("requestPermissions", {per});
}
bool CoreAndroid::GrantedPermission(const std::string& per) {
    return AndroidBridge::Call<bool>("grantedPermission", {per});
}

}  // namespace Kel
