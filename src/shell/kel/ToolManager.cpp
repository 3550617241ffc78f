/*
 * Hands the exit and toast requests to a ToolAndroid, created once.
 */
#include "shell/kel/ToolManager.h"

#include "shell/kel/ToolAndroid.h"

namespace Kel {

std::unique_ptr<ToolBase> ToolManager::CreatePlatform() {
    return std::make_unique<ToolAndroid>();
}

// Instance() reaches this with mInterface already set; platform() reaches it with none.
void ToolManager::init() {
    if (!mInterface) {
        mInterface = CreatePlatform();
        mInterface->init();
    }
}

void ToolManager::ApplicationExit() {
    platform().ApplicationExit();
}
void ToolManager::ShowToast(const std::string& str) {
    platform().ShowToast(str);
}

}  // namespace Kel
