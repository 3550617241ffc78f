#pragma once
// The gift box after a photo: the rewarded video is offered, never forced. The box says what it
// gives (a treat for the pet); only a tap on it ("gift") opens the video, and once the video has been
// watched a treat drops into the home and the pet dashes to eat it. The cross ("gift_close") puts the
// offer away, and it goes by itself after OFFER_SECONDS or with the next photo. It is not shown while
// the interface is hidden (watch mode, a photo, another state's sequence) or the ads are held (a
// farewell). Off with the setting AppManager::PHOTO_OFFER_SETTING, where the video opens after every
// photo instead.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"
#include "shell/AdManager.h"

class AppManager;

class PhotoOffer : public engine::Component {
public:
    static constexpr float OFFER_SECONDS = 15.0f;
    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr DAVAVUD::ADNAME PLACEMENT = DAVAVUD::ADNAME::game_win;
    // The treat's picture, and how much bigger than a pellet it is drawn.
    static constexpr const char* TREAT_SPRITE = "Sprites/Treat";
    static constexpr float TREAT_SIZE = 1.6f;

    void start() override;
    void update() override;
    void onDestroy() override;

    // Offers the video, when its placement can be shown (after a saved photo).
    void Offer();
    // The gift tapped: the offer goes and the video opens; a watched video gives the treat.
    void Take();
    // The cross tapped.
    void Dismiss();
    bool offered() const { return offered_; }
    // On screen now (offered, and the home's interface is shown).
    bool shown() const;
    std::string titleText() const;
    std::string bodyText() const;

    // Set up in the scene.
    engine::Handle<engine::Object> panel;  // the card with the gift (inactive until offered)
    engine::Handle<engine::CanvasGroup> group;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> body;

private:
    void close();
    void dropTreat();
    std::string petName() const;
    // Whether the home's interface is up for it: NORMAL, not in watch mode, no farewell holding ads.
    bool interfaceUp() const;

    engine::Handle<AppManager> app_;
    int listener_ = 0;
    bool offered_ = false;
    float age_ = 0;  // real seconds since it was offered
};
