/*
 * Sends the exit request and toast texts to the SDK through AndroidBridge.
 */
#include "shell/kel/ToolAndroid.h"

#include "shell/kel/AndroidBridge.h"

namespace Kel {

void ToolAndroid::ApplicationExit() {
    AndroidBridge::Call("applicationExit");
}
void ToolAndroid::ShowToast(const std::string& str) {
    AndroidBridge::Call("showToast", {str});
}

}  // namespace Kel
