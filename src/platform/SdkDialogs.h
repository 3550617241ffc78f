#pragma once
// The SDK's own dialogs: the exit dialog (for publishers whose SDK asks before the game closes) and
// the debug dialog listing the activity's switches.
#include <memory>

#include "engine/Handle.h"
#include "platform/SdkContext.h"

namespace platform {

class ActivitySwitches;

class SdkDialogs {
public:
    SdkDialogs(SdkContext& context, const ActivitySwitches& activity)
        : context_(context), activity_(activity) {}

    void openExitGame();
    void showDebugDialog();
    bool exitDialogShown() const { return static_cast<bool>(exitDialog_); }
    bool debugDialogShown() const { return static_cast<bool>(debugDialog_); }

private:
    SdkContext& context_;
    const ActivitySwitches& activity_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    engine::Handle<engine::Object> exitDialog_;
    engine::Handle<engine::Object> debugDialog_;
};

}  // namespace platform
