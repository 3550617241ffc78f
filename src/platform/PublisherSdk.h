#pragma once
// The stand-in for the publisher SDK's Android bridge class "com.tarnell.game.AndroidBridge".
// It answers the game's calls from the settings file and shows what the phone's SDK would show as
// overlays of our own in the world: full-screen ads the player closes, the banner, native-ad and
// promotion cards in the rectangles the game gives, toasts, the storage-permission prompt, the
// SDK's exit dialog and its debug dialog. Answers that the real SDK gives later arrive the same
// way here: as messages to "CoreManager" and "ADManager", delivered at the start of the next frame.
//
// Settings read (defaults in brackets):
//   ads.ready.<placement> (true), ads.outcome.<placement> ("success" | "failed" | "notready"),
//   ads.autoCloseSeconds (5), ads.rewardedPlacements (["game_win"]),
//   permissions.storage ("ask" | "granted" | "denied"), sdk.supportExit (false),
//   sdk.config ({"jg":"40","hthd":"5"}), sdk.configResult ("0"), sdk.customSwitches ({"vlogo":"1"}),
//   sdk.fenlo ({"Email":"support@hoglet.example","QQ":"123456"}), sdk.toastSeconds (2).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Services.h"
#include "engine/Settings.h"

namespace engine {
class Object;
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

// One analytics event the game reported to the publisher (also a line of publisher-events.log).
struct PublisherEvent {
    std::string method;  // "TJCustomEvent", "startLevel", "finishLevel", "failLevel"
    std::vector<std::string> args;
    engine::StringPairs attributes;
    nlohmann::json toJson() const;
};

// Sorting orders of the stand-in overlays: above every panel of the game and the shell.
constexpr int kSdkCardsOrder = 3000;
constexpr int kSdkAdOrder = 3100;
constexpr int kSdkDialogOrder = 3200;
constexpr int kSdkToastOrder = 3300;

class PublisherSdk {
public:
    PublisherSdk(const engine::Settings& settings, std::filesystem::path dataDir, ActivitySwitches& activity);
    ~PublisherSdk();

    void attach(engine::World& world);
    engine::BridgeValue call(const std::string& method, const std::vector<engine::BridgeValue>& args);
    // Per frame: closes a full-screen ad after its time, retires toasts.
    void frame(engine::World& world);

    // --- what the player sees ---
    // The placement in the full-screen ad overlay, if one is up.
    std::optional<std::string> shownAd() const;
    // Closes the full-screen ad as its close button does; false when none is up.
    bool closeShownAd();
    bool bannerShown() const;
    // Native-ad and promotion cards on screen: position name -> canvas rectangle.
    std::map<std::string, engine::Rect> cards() const;
    bool permissionPromptShown() const;
    bool exitDialogShown() const;
    bool debugDialogShown() const;

    // --- records ---
    const std::vector<SdkCall>& calls() const { return calls_; }
    std::vector<SdkCall> takeCalls();  // since the previous take
    const std::vector<std::string>& toasts() const { return toasts_; }
    std::vector<std::string> takeToasts();
    const std::vector<PublisherEvent>& events() const { return events_; }
    // The remembered answer for a permission: "granted", "denied" or "" (never answered).
    std::string rememberedPermission(const std::string& permission) const;

    const std::filesystem::path& eventsFile() const { return eventsFile_; }
    const std::filesystem::path& stateFile() const { return stateFile_; }

private:
    struct FullScreenAd {
        std::string placement;
        engine::Handle<engine::Object> root;
        double openedAt = 0;
    };
    struct Toast {
        engine::Handle<engine::Object> root;
        double until = 0;
    };

    engine::BridgeValue handle(const std::string& method, const std::vector<engine::BridgeValue>& args);
    bool isAdReady(const std::string& placement) const;
    void openAd(const std::string& placement);
    void answerAd(const std::string& placement, int adResult);
    void closeFullScreen(bool answer);
    void closeAd(const std::string& placement);
    void openYsAd(const std::string& placement, int w, int h, int x, int y);
    void showToast(const std::string& text);
    void requestPermissions(const std::string& joined);
    void answerPermissions(const std::vector<std::string>& names, bool granted);
    bool grantedPermission(const std::string& permission) const;
    void openExitGame();
    void showDebugDialog();
    void openPage(const std::string& file);
    void recordEvent(PublisherEvent event);
    std::string configText(const char* key, const nlohmann::json& fallback, const std::string& name) const;
    void loadState();
    void saveState() const;
    void closeOverlay(engine::Handle<engine::Object>& root);

    const engine::Settings& settings_;
    std::filesystem::path dataDir_;
    std::filesystem::path eventsFile_;
    std::filesystem::path stateFile_;
    ActivitySwitches& activity_;
    engine::World* world_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::vector<SdkCall> calls_;
    size_t callsTaken_ = 0;
    std::vector<std::string> toasts_;
    size_t toastsTaken_ = 0;
    std::vector<PublisherEvent> events_;
    std::map<std::string, std::string> permissions_;  // name -> "granted" | "denied"

    std::optional<FullScreenAd> ad_;
    engine::Handle<engine::Object> banner_;
    std::map<std::string, engine::Handle<engine::Object>> cards_;
    std::vector<Toast> toastViews_;
    engine::Handle<engine::Object> permissionPrompt_;
    std::vector<std::string> promptPermissions_;
    engine::Handle<engine::Object> exitDialog_;
    engine::Handle<engine::Object> debugDialog_;
};

}  // namespace platform
