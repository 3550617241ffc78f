#include "platform/SdkAdOverlay.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "platform/OverlayUi.h"
#include "platform/SdkDefaults.h"

namespace platform {

using nlohmann::json;

namespace {
// The banner's height in canvas units, along the bottom of the screen.
constexpr float kBannerHeight = 84;
}  // namespace

bool SdkAdOverlay::isAdReady(const std::string& placement) const {
    // Readiness is the fill; the frequency cap answers the open itself (the native card shares a
    // placement name with an interstitial and is never capped).
    return context_.settings.getBool("ads.ready." + placement, sdk_defaults::kAdReady);
}

bool SdkAdOverlay::isRewarded(const std::string& placement) const {
    if (const json* list = context_.settings.find("ads.rewardedPlacements"); list && list->is_array()) {
        for (const auto& p : *list)
            if (p.is_string() && p.get<std::string>() == placement) return true;
        return false;
    }
    return placement == sdk_defaults::kRewardedPlacement;
}

bool SdkAdOverlay::capped(const std::string& placement, double now) const {
    return !isRewarded(placement) && policy_.holdsBack(now);
}

void SdkAdOverlay::openAd(const std::string& placement) {
    engine::World* world = context_.world;
    if (!world) return;
    if (placement == "banner") {
        if (banner_) return;
        engine::Object& root = OverlayUi::root(*world, "SdkBanner", kSdkCardsOrder);
        engine::Vec2 canvas = world->canvasSettings().referenceSize;
        OverlayUi::image(*world, root, "banner", "Sprites/Ads/banner",
                         {0, canvas.y - kBannerHeight, canvas.x, kBannerHeight}, false);
        banner_ = root.handle();
        // A banner is a view of its own below the game's, as on a phone: the game's canvas moves up
        // out of its way, so it never covers a button or a label.
        world->canvasSettings().bottomStrip = kBannerHeight;
        return;
    }
    std::string outcome = context_.settings.getString("ads.outcome." + placement, sdk_defaults::kAdOutcome);
    if (outcome != "success" && outcome != "failed" && outcome != "notready") {
        engine::Log::warning("publisher SDK stand-in: ads.outcome." + placement + " \"" + outcome +
                             "\" is not success, failed or notready; showing the ad");
        outcome = "success";
    }
    if (outcome == "notready" || !isAdReady(placement)) return answerAd(placement, -1);
    if (capped(placement, world->time().realtimeSinceStartup)) {
        engine::Log::debug("publisher SDK stand-in: " + placement + " held back by the frequency cap");
        return answerAd(placement, -1);
    }
    if (outcome == "failed") return answerAd(placement, 1);
    if (ad_) {
        // One full-screen ad at a time: a second one fails to play.
        engine::Log::warning("publisher SDK stand-in: " + placement + " asked while " + ad_->placement +
                             " is up");
        return answerAd(placement, 1);
    }

    bool rewarded = isRewarded(placement);
    const double now = world->time().realtimeSinceStartup;
    policy_.shown(now);
    shown_.push_back({placement, now, rewarded});
    engine::Object& root = OverlayUi::root(*world, "SdkAdOverlay", kSdkAdOrder);
    OverlayUi::dim(*world, root, 0.7f);
    engine::Rect card{30, 120, 480, 720};
    OverlayUi::image(*world, root, "card", rewarded ? "Sprites/Ads/rewarded" : "Sprites/Ads/interstitial",
                     card);
    std::weak_ptr<int> alive = alive_;
    OverlayUi::button(*world, root, "close", "Sprites/UI/icon_close",
                      {card.x + card.w - 72, card.y + 8, 64, 64}, "", [this, alive] {
                          if (!alive.expired()) closeFullScreen(true);
                      });
    ad_ = FullScreenAd{placement, root.handle(), now};
    world->postMessage("ADManager", "AdStart", "true#" + placement);
}

void SdkAdOverlay::answerAd(const std::string& placement, int adResult) {
    if (!context_.world) return;
    json param = {{"palatformName", "hoglet-standin"},
                  {"adName", placement},
                  {"adResult", adResult},
                  {"msg", adResult == 0   ? "closed"
                          : adResult == 1 ? "failed"
                                          : "not ready"}};
    context_.world->postMessage("ADManager", "VideoCallBack", param.dump());
}

void SdkAdOverlay::closeFullScreen(bool answer) {
    if (!ad_) return;
    FullScreenAd ad = std::move(*ad_);
    ad_.reset();
    context_.closeOverlay(ad.root);
    if (answer) answerAd(ad.placement, 0);
}

bool SdkAdOverlay::closeShownAd() {
    if (!ad_) return false;
    closeFullScreen(true);
    return true;
}

std::optional<std::string> SdkAdOverlay::shownAd() const {
    if (ad_) return ad_->placement;
    return std::nullopt;
}

bool SdkAdOverlay::bannerShown() const {
    return static_cast<bool>(banner_);
}

void SdkAdOverlay::closeAd(const std::string& placement) {
    if (placement == "banner") {
        if (context_.world) context_.world->canvasSettings().bottomStrip = 0;
        return context_.closeOverlay(banner_);
    }
    if (auto it = cards_.find(placement); it != cards_.end()) {
        context_.closeOverlay(it->second);
        cards_.erase(it);
        return;
    }
    if (ad_ && ad_->placement == placement) closeFullScreen(true);
}

void SdkAdOverlay::openYsAd(const std::string& placement, int w, int h, int x, int y) {
    engine::World* world = context_.world;
    if (!world) return;
    // Back from the screen pixels the game measured (screen size over the canvas) to canvas units.
    engine::Vec2 canvas = world->canvasSettings().referenceSize;
    float sx = world->screen().width() > 0 ? canvas.x / world->screen().width() : 1;
    float sy = world->screen().height() > 0 ? canvas.y / world->screen().height() : 1;
    engine::Rect rect{x * sx, y * sy, w * sx, h * sy};
    // Those are the game's canvas units; the card is drawn among the phone's views, on the whole
    // screen, where the game's canvas sits above the banner's strip while the banner is up.
    engine::ui::Viewport game = engine::ui::viewport(*world), overlay = engine::ui::overlayViewport(*world);
    engine::Vec2 topLeft = overlay.toCanvas(game.toScreen({rect.x, rect.y}));
    engine::Vec2 bottomRight = overlay.toCanvas(game.toScreen({rect.x + rect.w, rect.y + rect.h}));
    rect = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    if (auto it = cards_.find(placement); it != cards_.end()) context_.closeOverlay(it->second);
    engine::Object& root = OverlayUi::root(*world, "SdkCard_" + placement, kSdkCardsOrder);
    OverlayUi::image(*world, root, "card",
                     placement == "mini_video" ? "Sprites/Ads/promo" : "Sprites/Ads/native", rect, false);
    cards_[placement] = root.handle();
}

std::map<std::string, engine::Rect> SdkAdOverlay::cards() const {
    std::map<std::string, engine::Rect> out;
    for (const auto& [name, root] : cards_) {
        engine::Object* object = root.get();
        if (!object) continue;
        if (engine::Object* card = object->findDescendant("card"))
            if (auto* r = card->getComponent<engine::UIRect>()) out[name] = r->rect();
    }
    return out;
}

void SdkAdOverlay::frame(double now) {
    // An overlay removed from under us (it should not be) counts as closed, so its result still comes.
    if (ad_ && !ad_->root) closeFullScreen(true);
    if (ad_ && now - ad_->openedAt >= context_.settings.number(engine::number_settings::kAdAutoClose))
        closeFullScreen(true);
}

}  // namespace platform
