/*
 * Builds the two dialogs as overlay trees in the context's world and keeps a handle to each root.
 * That handle is the whole state: while it refers to a live dialog, asking for the same one again
 * does nothing, and closing through the context clears it so the dialog can open anew. The debug
 * dialog only reports, while the exit dialog can end the app.
 */
#include "platform/SdkDialogs.h"

#include <string>

#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "platform/ActivitySwitches.h"
#include "platform/OverlayUi.h"
#include "platform/SdkDefaults.h"

namespace platform {

void SdkDialogs::openExitGame() {
    engine::World* world = context_.world;
    if (!world || exitDialog_) return;
    engine::Object& root = OverlayUi::root(*world, "SdkExitDialog", kSdkDialogOrder);
    root.addComponent<engine::PanelMarker>("sdkexit");
    OverlayUi::dim(*world, root, 0.5f);
    OverlayUi::image(*world, root, "panel", "Sprites/UI/panel_small", {30, 320, 480, 320});
    OverlayUi::label(*world, root, "text", "Leave the game?\n确定退出游戏吗？", {60, 350, 420, 160}, 26);
    // The buttons belong to the world and may outlive this object, so they hold a weak copy of
    // alive_ and check it before they touch `this`.
    std::weak_ptr<int> alive = alive_;
    OverlayUi::button(*world, root, "close", "Sprites/UI/button", {60, 540, 190, 72}, "Cancel 取消",
                      [this, alive] {
                          if (!alive.expired()) context_.closeOverlay(exitDialog_);
                      });
    OverlayUi::button(*world, root, "exit", "Sprites/UI/button", {290, 540, 190, 72}, "Exit 退出",
                      [this, alive] {
                          if (alive.expired()) return;
                          // Closed before exitApp, which lets the game's pause hooks run before
                          // the process ends.
                          context_.closeOverlay(exitDialog_);
                          context_.exitApp();
                      });
    exitDialog_ = root.handle();
}

void SdkDialogs::showDebugDialog() {
    engine::World* world = context_.world;
    if (!world || debugDialog_) return;
    const engine::Settings& settings = context_.settings;
    auto onOff = [](bool v) { return std::string(v ? "on" : "off"); };
    // A snapshot: the label gets finished text, so a switch changed while the dialog is up shows
    // only after it is opened again.
    std::string text = "SDK debug\n";
    text += "debug menu (ISDEBGMENU): " + onOff(activity_.debugMenu) + "\n";
    text += "review mode (IsPingCe): " + onOff(activity_.reviewMode) + "\n";
    text += "logging (LOGENABLE): " + onOff(activity_.logEnable) + "\n";
    text += "driving ad (GETDRIVINGAD): " + onOff(activity_.drivingAd) + "\n";
    text += "e-mail line (GetEmailVivo): " + onOff(activity_.emailVivo) + "\n";
    text += "QQ line (GetEmailOppo): " + onOff(activity_.emailOppo) + "\n";
    text +=
        "own exit dialog: " + onOff(settings.getBool("sdk.supportExit", sdk_defaults::kSupportExit)) + "\n";
    // The raw setting, so a value the permission prompt would treat as "ask" still shows as
    // written.
    text +=
        "storage permission: " + settings.getString("permissions.storage", sdk_defaults::kStoragePermission);
    engine::Object& root = OverlayUi::root(*world, "SdkDebugDialog", kSdkDialogOrder);
    root.addComponent<engine::PanelMarker>("sdkdebug");
    OverlayUi::dim(*world, root, 0.5f);
    OverlayUi::image(*world, root, "panel", "Sprites/UI/panel", {30, 160, 480, 640});
    OverlayUi::label(*world, root, "switches", text, {60, 190, 420, 480}, 22);
    std::weak_ptr<int> alive = alive_;
    OverlayUi::button(*world, root, "close", "Sprites/UI/button", {175, 690, 190, 72}, "Close 关闭",
                      [this, alive] {
                          if (!alive.expired()) context_.closeOverlay(debugDialog_);
                      });
    debugDialog_ = root.handle();
}

}  // namespace platform
