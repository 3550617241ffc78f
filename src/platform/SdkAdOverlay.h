#pragma once
// The publisher's ads as the phone would show them: the full-screen ad the player closes (or that
// closes itself after its time), the banner along the bottom, and the native-ad and promotion cards
// in the rectangles the game measured. Results go to "ADManager" as the real SDK sends them.
//
// Like a real mediation SDK it spaces the interstitials the player did not ask for (SdkAdPolicy):
// a request it holds back is answered as an ad that is not ready, so the game's own not-ready path
// runs. Rewarded videos, which the player asks for, are never held back.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "platform/SdkAdPolicy.h"
#include "platform/SdkContext.h"

namespace platform {

// A full-screen ad that went up: its placement, when (real seconds of the session) and whether it
// was a rewarded video.
struct ShownAd {
    std::string placement;
    double at = 0;
    bool rewarded = false;
};

class SdkAdOverlay {
public:
    // `policyFile`: where the frequency policy keeps its sessions and last ad.
    SdkAdOverlay(SdkContext& context, std::filesystem::path policyFile)
        : context_(context), policy_(context, std::move(policyFile)) {}

    // The session begins: the world is attached.
    void attach() { policy_.beginSession(); }
    const SdkAdPolicy& policy() const { return policy_; }

    bool isAdReady(const std::string& placement) const;
    void openAd(const std::string& placement);
    void closeAd(const std::string& placement);
    // A card at a rectangle in screen pixels.
    void openYsAd(const std::string& placement, int w, int h, int x, int y);
    // Per frame: closes a full-screen ad after its time.
    void frame(double now);

    std::optional<std::string> shownAd() const;
    bool closeShownAd();
    bool bannerShown() const;
    std::map<std::string, engine::Rect> cards() const;
    // Every full-screen ad that went up this session, in order.
    const std::vector<ShownAd>& shownAds() const { return shown_; }

private:
    struct FullScreenAd {
        std::string placement;
        engine::Handle<engine::Object> root;
        double openedAt = 0;
    };

    void answerAd(const std::string& placement, int adResult);
    bool isRewarded(const std::string& placement) const;
    // Whether the frequency policy holds back the placement asked for at `now` (real seconds).
    bool capped(const std::string& placement, double now) const;
    void closeFullScreen(bool answer);

    SdkContext& context_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<FullScreenAd> ad_;
    SdkAdPolicy policy_;
    std::vector<ShownAd> shown_;
    engine::Handle<engine::Object> banner_;
    std::map<std::string, engine::Handle<engine::Object>> cards_;
};

}  // namespace platform
