/*
 * Offers a treat for watching a video after a photo has been saved. The onPhotoSaved listener
 * calls Offer, which only arms the offer; update() then decides each frame whether the panel is
 * visible, fades it and lets it expire. Take and Dismiss both end the offer through close(), and
 * only a watched video leads to dropTreat. The flag offered_ and the clock age_ carry the state
 * between these calls.
 */
#include "ui/PhotoOffer.h"

#include <algorithm>

#include "engine/PlayerSettings.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "shell/kel/ToolManager.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/ObjectLooks.h"
#include "sim/Player.h"
#include "text/StringMasterManager.h"
#include "text/TextStringReplacer.h"

namespace {

void toast(const std::string& text) {
    if (auto* tools = Kel::ToolManager::Instance()) tools->ShowToast(text);
}

}  // namespace

void PhotoOffer::start() {
    if (auto* p = panel.get()) p->setActive(false);
    app_ = engine::handleOf(world().find<AppManager>());
    if (AppManager* app = app_.get()) {
        // The listener holds a handle instead of this, so an event arriving after the component is
        // gone does nothing.
        auto self = engine::handleOf(this);
        listener_ = app->onPhotoSaved.add([self](const std::string&) {
            if (PhotoOffer* offer = self.get()) offer->Offer();
        });
    }
}

void PhotoOffer::onDestroy() {
    if (AppManager* app = app_.get(); app && listener_) app->onPhotoSaved.remove(listener_);
}

std::string PhotoOffer::petName() const {
    std::string name;
    for (Player* pet : world().findAll<Player>(true)) name = pet->GetPlayerName();
    return name;
}

bool PhotoOffer::interfaceUp() const {
    const AppManager* app = app_.get();
    return app && app->state() == STATE::NORMAL && !app->isWatchMode &&
           !DAVAVUD::AdManager::Instance().Held();
}

bool PhotoOffer::shown() const {
    const engine::Object* p = panel.get();
    return p && p->activeSelf();
}

std::string PhotoOffer::titleText() const {
    const engine::Text* t = title.get();
    return t ? t->text : std::string();
}

std::string PhotoOffer::bodyText() const {
    const engine::Text* t = body.get();
    return t ? t->text : std::string();
}

void PhotoOffer::Offer() {
    // A video the SDK cannot show now is not offered; the ads held by a farewell offer nothing.
    DAVAVUD::AdManager& ads = DAVAVUD::AdManager::Instance();
    if (ads.Held() || !ads.IsAdReady(PLACEMENT)) return close();
    // A further photo while an offer is running sets the clock back to 0, giving the offer its
    // full time again.
    offered_ = true;
    age_ = 0;
    // The title names the pet, in the player's language (again when the language changes).
    if (engine::Text* t = title.get())
        if (auto* replacer = t->object().getComponent<TextStringReplacer>()) {
            replacer->replaceArgs = std::vector<std::optional<std::string>>{petName()};
            replacer->Refresh();
        }
    if (engine::Text* t = body.get())
        if (auto* replacer = t->object().getComponent<TextStringReplacer>()) replacer->Refresh();
}

void PhotoOffer::update() {
    engine::Object* p = panel.get();
    if (!p) return;
    if (offered_) {
        // The clock also runs while the interface is hidden, so an offer can expire without being
        // seen.
        age_ += world().time().unscaledDeltaTime;
        if (age_ >= OFFER_SECONDS) close();
    }
    // Hiding is not ending: when the state leaves NORMAL or watch mode begins, the panel goes, and
    // it returns afterwards if time is left.
    const bool show = offered_ && interfaceUp();
    if (p->activeSelf() != show) p->setActive(show);
    if (!show) return;
    if (engine::CanvasGroup* g = group.get()) {
        // It fades in, and out at the end of its time (at once with reduced motion).
        bool still = engine::player_settings::flag(world(), engine::player_settings::kReducedMotion, false);
        float in = still ? 1.0f : std::min(1.0f, age_ / FADE_SECONDS);
        float out = still ? 1.0f : std::clamp((OFFER_SECONDS - age_) / FADE_SECONDS, 0.0f, 1.0f);
        // The smaller value wins: at age 0 the fade-in gives 0, in the middle both are 1, and at
        // OFFER_SECONDS the fade-out reaches 0.
        g->alpha = std::min(in, out);
    }
}

void PhotoOffer::close() {
    offered_ = false;
    age_ = 0;
    if (engine::Object* p = panel.get(); p && p->activeSelf()) p->setActive(false);
}

void PhotoOffer::Dismiss() {
    close();
}

void PhotoOffer::Take() {
    if (!offered_ || !interfaceUp()) return;
    // Closed before the video opens, so a second tap finds offered_ false and cannot open another.
    close();
    auto self = engine::handleOf(this);
    DAVAVUD::AdManager::Instance().OpenAd(PLACEMENT, [self](bool watched) {
        PhotoOffer* offer = self.get();
        // The video may outlast this component; in that case there is neither treat nor message.
        if (!offer) return;
        StringMasterManager* strings = StringMasterManager::Instance();
        if (!watched) return toast(strings->Get("TOAST_VIDEO_UNAVAILABLE"));
        offer->dropTreat();
        toast(strings->Get("TOAST_TREAT", offer->petName()));
    });
}

void PhotoOffer::dropTreat() {
    FoodManager* food = world().find<FoodManager>();
    if (!food) return;
    // The treat is an ordinary pellet from the usual feeding call, which is then given another
    // look. It has to be posted first, so that it is in the list read next.
    food->PostFood();
    std::vector<engine::Object*> pellets = food->GetFoodObjList();
    if (pellets.empty()) return;
    // The newest pellet is the treat: a strawberry, a little bigger than a pellet.
    engine::Object* treat = pellets.back();
    if (auto* sprite = treat->getComponent<engine::SpriteRenderer>()) sprite->sprite = TREAT_SPRITE;
    if (auto* look = treat->getComponent<PelletLook>()) look->sizeFactor = TREAT_SIZE;
}
