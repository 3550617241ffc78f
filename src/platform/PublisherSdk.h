#pragma once
// The stand-in for the publisher SDK's Android bridge class "com.tarnell.game.AndroidBridge".
// It answers the game's calls from the settings file (their defaults: platform/SdkDefaults.h) and
// shows what the phone's SDK would show as overlays of our own in the world. Each call is one entry
// of a method table; what it shows is one part each: the ad overlay (full-screen ads, banner,
// cards), the permission prompt, toasts, the SDK's dialogs, the publisher's pages and the event
// log. Answers that the real SDK gives later arrive the same way here: as messages to "CoreManager"
// and "ADManager", delivered at the start of the next frame.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Services.h"
#include "engine/Settings.h"
#include "platform/SdkAdOverlay.h"
#include "platform/SdkContext.h"
#include "platform/SdkDialogs.h"
#include "platform/SdkEventLog.h"
#include "platform/SdkPages.h"
#include "platform/SdkPermissionPrompt.h"
#include "platform/SdkToasts.h"

namespace engine {
class World;
}  // namespace engine

namespace platform {

class ActivitySwitches;

constexpr const char* kPublisherSdkClass = "com.tarnell.game.AndroidBridge";

struct SdkCall {
    std::string method;
    std::vector<engine::BridgeValue> args;
    nlohmann::json toJson() const;  // {"method":..., "args":[...]}
};

class PublisherSdk {
public:
    PublisherSdk(const engine::Settings& settings, std::filesystem::path dataDir, ActivitySwitches& activity);
    ~PublisherSdk();
    // Its method table and parts point back at it: it stays where it was made.
    PublisherSdk(const PublisherSdk&) = delete;
    PublisherSdk& operator=(const PublisherSdk&) = delete;

    void attach(engine::World& world);
    engine::BridgeValue call(const std::string& method, const std::vector<engine::BridgeValue>& args);
    // Per frame: closes a full-screen ad after its time, retires toasts.
    void frame(engine::World& world);

    // --- what the player sees ---
    // The placement in the full-screen ad overlay, if one is up.
    std::optional<std::string> shownAd() const { return ads_.shownAd(); }
    // Closes the full-screen ad as its close button does; false when none is up.
    bool closeShownAd() { return ads_.closeShownAd(); }
    bool bannerShown() const { return ads_.bannerShown(); }
    // Native-ad and promotion cards on screen: position name -> canvas rectangle.
    std::map<std::string, engine::Rect> cards() const { return ads_.cards(); }
    // The full-screen ads that went up this session, and those since the previous take.
    const std::vector<ShownAd>& shownAds() const { return ads_.shownAds(); }
    std::vector<ShownAd> takeShownAds();
    const SdkAdPolicy& adPolicy() const { return ads_.policy(); }
    bool permissionPromptShown() const { return permissions_.shown(); }
    bool exitDialogShown() const { return dialogs_.exitDialogShown(); }
    bool debugDialogShown() const { return dialogs_.debugDialogShown(); }

    // --- records ---
    const std::vector<SdkCall>& calls() const { return calls_; }
    std::vector<SdkCall> takeCalls();  // since the previous take
    const std::vector<std::string>& toasts() const { return toasts_.texts(); }
    std::vector<std::string> takeToasts() { return toasts_.takeTexts(); }
    const std::vector<PublisherEvent>& events() const { return events_.events(); }
    // The remembered answer for a permission: "granted", "denied" or "" (never answered).
    std::string rememberedPermission(const std::string& permission) const {
        return permissions_.rememberedPermission(permission);
    }

    const std::filesystem::path& eventsFile() const { return events_.file(); }
    const std::filesystem::path& stateFile() const { return permissions_.stateFile(); }

private:
    using Args = std::vector<engine::BridgeValue>;
    using Method = std::function<engine::BridgeValue(const Args&)>;

    std::unordered_map<std::string, Method> methodTable();
    std::string configText(const char* key, const nlohmann::json& fallback, const std::string& name) const;

    SdkContext context_;
    SdkAdOverlay ads_;
    SdkPermissionPrompt permissions_;
    SdkToasts toasts_;
    SdkDialogs dialogs_;
    SdkPages pages_;
    SdkEventLog events_;
    const std::unordered_map<std::string, Method> methods_;

    std::vector<SdkCall> calls_;
    size_t callsTaken_ = 0;
    size_t shownAdsTaken_ = 0;
};

}  // namespace platform
