#include "shell/kel/ADAndroid.h"

#include "shell/kel/AndroidBridge.h"

namespace Kel {

void ADAndroid::OpenAd(const std::string& adName) {
    AndroidBridge::Call("openAd", {adName});
}
void ADAndroid::OpenYsAd(const std::string& adName, int32_t width, int32_t height, int32_t x, int32_t y) {
    // The trailing 1 asks the SDK to draw the native ad over the game.
    AndroidBridge::Call("openYsAd", {adName, width, height, x, y, int32_t{1}});
}
void ADAndroid::CloseAd(const std::string& adName) {
    AndroidBridge::Call("closeAd", {adName});
}
bool ADAndroid::IsAdReady(const std::string& adName) {
    return AndroidBridge::Call<bool>("isAdReady", {adName});
}

}  // namespace Kel
