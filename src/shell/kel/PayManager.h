#pragma once
// The front of the SDK's exit dialog (the SDK family calls it "pay").
#include <memory>

#include "shell/kel/MonoSingleton.h"
#include "shell/kel/PayBase.h"

namespace Kel {

class PayManager : public Extend::MonoSingleton<PayManager, PayBase> {
public:
    static std::unique_ptr<PayBase> CreatePlatform();
    void init() override;
    // True when the SDK has its own exit dialog.
    bool IsSupportExit();
    void OpenExitGame();
};

}  // namespace Kel
