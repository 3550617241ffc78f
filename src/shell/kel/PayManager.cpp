/*
 * Passes the exit operations to a PayAndroid that is made once, either by Instance() or by the
 * first platform() call.
 */
#include "shell/kel/PayManager.h"

#include "shell/kel/PayAndroid.h"

namespace Kel {

std::unique_ptr<PayBase> PayManager::CreatePlatform() {
    return std::make_unique<PayAndroid>();
}

void PayManager::init() {
    if (!mInterface) {
        mInterface = CreatePlatform();
        mInterface->init();
    }
}

bool PayManager::IsSupportExit() {
    return platform().IsSupportExit();
}
void PayManager::OpenExitGame() {
    platform().OpenExitGame();
}

}  // namespace Kel
