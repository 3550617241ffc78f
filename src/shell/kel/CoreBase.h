#pragma once
// The platform side of Kel::CoreManager. The base answers "" for texts and false for
// GrantedPermission and does nothing otherwise; CoreAndroid makes the SDK calls.
#include <string>

namespace Kel {

class CoreBase {
public:
    virtual ~CoreBase() = default;
    virtual void init() {}
    virtual void OpenPrivacyPolicy() {}
    virtual void OpenUserAgreementByWeb() {}
    virtual std::string GetCustomSwitch(const std::string& /*key*/) { return ""; }
    virtual void InitGameConfig(int32_t /*version*/) {}
    virtual std::string GetConfigValue(const std::string& /*key*/) { return ""; }
    virtual std::string getConfigFenloValue(const std::string& /*key*/) { return ""; }
    virtual void ShowYXDebugDialog() {}
    // `per` is the permission names joined with "#".
    virtual void RequestPermission(const std::string& /*per*/) {}
    virtual bool GrantedPermission(const std::string& /*per*/) { return false; }
};

}  // namespace Kel
