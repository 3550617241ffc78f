#pragma once
// The front of the SDK's tools: ending the app and short toasts.
#include <memory>
#include <string>

#include "shell/kel/MonoSingleton.h"
#include "shell/kel/ToolBase.h"

namespace Kel {

class ToolManager : public Extend::MonoSingleton<ToolManager, ToolBase> {
public:
    static std::unique_ptr<ToolBase> CreatePlatform();
    void init() override;
    void ApplicationExit();
    void ShowToast(const std::string& str);
};

}  // namespace Kel
