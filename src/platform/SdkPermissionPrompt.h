#pragma once
// The phone's storage-permission prompt. The player's answer is remembered in the stand-in's state
// file and given again without asking, as the phone does after the first time; the settings can
// also answer for the player. Answers go to "CoreManager" as "RequestPermissionsCallBack".
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "platform/SdkContext.h"

namespace platform {

class SdkPermissionPrompt {
public:
    // `stateFile` holds the remembered answers; it is read here.
    SdkPermissionPrompt(SdkContext& context, std::filesystem::path stateFile);

    // `joined`: the permissions' names separated by "#".
    void requestPermissions(const std::string& joined);
    bool grantedPermission(const std::string& permission) const;
    // "granted", "denied" or "" (never answered).
    std::string rememberedPermission(const std::string& permission) const;
    bool shown() const { return static_cast<bool>(prompt_); }
    const std::filesystem::path& stateFile() const { return stateFile_; }

private:
    void answerPermissions(const std::vector<std::string>& names, bool granted);
    void loadState();
    void saveState() const;

    SdkContext& context_;
    std::filesystem::path stateFile_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::map<std::string, std::string> permissions_;  // name -> "granted" | "denied"
    engine::Handle<engine::Object> prompt_;
    std::vector<std::string> asked_;
};

}  // namespace platform
