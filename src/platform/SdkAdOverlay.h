#pragma once
// The publisher's ads as the phone would show them: the full-screen ad the player closes (or that
// closes itself after its time), the banner along the bottom, and the native-ad and promotion cards
// in the rectangles the game measured. Results go to "ADManager" as the real SDK sends them.
//
// Like a real mediation SDK it caps full-screen interstitials: none in the first
// ads.firstDelaySeconds of the session, then at most one per ads.minIntervalSeconds across all
// placements (0 turns either off). A capped request is answered as an ad that is not ready, so the
// game's own not-ready path runs. Rewarded videos, which the player asks for, are never capped.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "platform/SdkContext.h"

namespace platform {

class SdkAdOverlay {
public:
    explicit SdkAdOverlay(SdkContext& context) : context_(context) {}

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

private:
    struct FullScreenAd {
        std::string placement;
        engine::Handle<engine::Object> root;
        double openedAt = 0;
    };

    void answerAd(const std::string& placement, int adResult);
    bool isRewarded(const std::string& placement) const;
    // Whether the frequency cap holds back an interstitial asked for at `now` (real seconds).
    bool capped(const std::string& placement, double now) const;
    void closeFullScreen(bool answer);

    SdkContext& context_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<FullScreenAd> ad_;
    std::optional<double> lastInterstitialAt_;
    engine::Handle<engine::Object> banner_;
    std::map<std::string, engine::Handle<engine::Object>> cards_;
};

}  // namespace platform
