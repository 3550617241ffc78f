#pragma once
// Kel::PayManager's operations as calls of the SDK's bridge class.
#include "shell/kel/PayBase.h"

namespace Kel {

class PayAndroid : public PayBase {
public:
    void init() override {}
    bool IsSupportExit() override;
    void OpenExitGame() override;
};

}  // namespace Kel
