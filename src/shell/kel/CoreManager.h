#pragma once
// The front of the SDK's core services: remote game configuration, custom switches, the SDK's own
// configuration, privacy pages, its debug dialog and the storage permission. The SDK answers the
// configuration fetch and permission requests later, by the messages "GetGameConfigCallBack" and
// "RequestPermissionsCallBack" addressed to the scene object "CoreManager".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/kel/CoreBase.h"
#include "shell/kel/MonoSingleton.h"
#include "shell/kel/Permission.h"

namespace Kel {

using GameConfigCallback = std::function<void(bool)>;
using PermissionCallback = std::function<void(bool, const Permission&)>;

class CoreManager : public Extend::MonoSingleton<CoreManager, CoreBase> {
public:
    CoreManager();
    static std::unique_ptr<CoreBase> CreatePlatform();
    void init() override;

    void InitGameConfig(int32_t version);
    std::string GetConfigValue(const std::string& key);
    std::string GetCustomSwitch(const std::string& key);
    std::string getConfigFenloValue(const std::string& key);
    void OpenPrivacyPolicy();
    void OpenUserAgreementByWeb();
    void ShowYXDebugDialog();
    // Asks for the permissions (joined with "#" for the SDK); `func` gets the answer once.
    void RequestPermission(const std::vector<std::string>& per, PermissionCallback func);
    bool GrantedPermission(const std::string& per);

    // The one pending configuration callback; a later one replaces an earlier one not yet called.
    void SetOnNewConfigFectched(GameConfigCallback callFun) { getGameConfigCallFun = std::move(callFun); }
    GameConfigCallback getGameConfigCallFun;
    PermissionCallback requestPermissionCallBack;

    // The SDK's answers (also reachable as messages).
    void GetGameConfigCallBack(const std::string& result);
    void RequestPermissionsCallBack(const std::string& param);
};

}  // namespace Kel
