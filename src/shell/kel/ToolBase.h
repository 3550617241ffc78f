#pragma once
// The platform side of Kel::ToolManager. The base does nothing.
#include <string>

namespace Kel {

class ToolBase {
public:
    virtual ~ToolBase() = default;
    virtual void init() {}
    virtual void ApplicationExit() {}
    virtual void ShowToast(const std::string& /*str*/) {}
};

}  // namespace Kel
