#pragma once
// Kel::ADManager's operations as calls of the SDK's bridge class.
#include "shell/kel/ADBase.h"

namespace Kel {

class ADAndroid : public ADBase {
public:
    void init() override {}
    void OpenAd(const std::string& adName) override;
    void OpenYsAd(const std::string& adName, int32_t width, int32_t height, int32_t x, int32_t y) override;
    void CloseAd(const std::string& adName) override;
    bool IsAdReady(const std::string& adName) override;
};

}  // namespace Kel
