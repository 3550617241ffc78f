/*
 * Asks the SDK about its exit dialog and opens it, through AndroidBridge.
 */
#include "shell/kel/PayAndroid.h"

#include "shell/kel/AndroidBridge.h"

namespace Kel {

bool PayAndroid::IsSupportExit() {
    return AndroidBridge::Call<bool>("isSupportExit");
}
void PayAndroid::OpenExitGame() {
    AndroidBridge::Call("openExitGame");
}

}  // namespace Kel
