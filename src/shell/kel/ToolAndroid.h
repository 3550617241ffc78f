#pragma once
// Kel::ToolManager's operations as calls of the SDK's bridge class.
#include "shell/kel/ToolBase.h"

namespace Kel {

class ToolAndroid : public ToolBase {
public:
    void init() override {}
    void ApplicationExit() override;
    void ShowToast(const std::string& str) override;
};

}  // namespace Kel
