/*
 * Declares the CoreBase implementation that CoreManager::CreatePlatform() hands out, with each
 * operation overridden to cross the bridge.
 */
#pragma once
// Kel::CoreManager's operations as calls of the SDK's bridge class.
#include "shell/kel/CoreBase.h"

namespace Kel {

class CoreAndroid : public CoreBase {
public:
    // Empty because the bridge is looked up on each call, so there is nothing to prepare
    // beforehand.
    void init() override {}
    void OpenPrivacyPolicy() override;
    void OpenUserAgreementByWeb() override;
    std::string GetCustomSwitch(const std::string& key) override;
    void InitGameConfig(int32_t version) override;
    std::string GetConfigValue(const std::string& key) override;
    std::string getConfigFenloValue(const std::string& key) override;
    void ShowYXDebugDialog() override;
    void RequestPermission(const std::string& per) override;
    bool GrantedPermission(const std::string& per) override;
};

}  // namespace Kel
