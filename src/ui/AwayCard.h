#pragma once
// "While you were away": after a cold start or a return to the app at least an hour after the player
// left, a card (its own panel, "away") tells what happened meanwhile: how long it was, how fullness
// and water changed, how much the pet grew, the day count now, and, when the pet's life was forgiven
// on this return, that it nearly died and was saved this once. It waits until the dialogs of the
// start have been closed, and one tap closes it. The setting ui.awayCard turns it off.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"

class AppManager;
class FoodManager;
class GrowManager;
class WaterManager;

class AwayCard : public engine::Component {
public:
    static constexpr double MIN_AWAY_SECONDS = 3600.0;

    void awake() override;
    void start() override;
    void update() override;
    void onPause(bool paused) override;

    void close();
    bool pending() const { return pending_; }

    // Set up in the scene: the panel (inactive until shown) and its labels.
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Text> title, time, hunger, water, growth, day, saved, hint;
    engine::Handle<engine::Image> picture;

    // What the player left: read from the store at a cold start, noted when the app goes away.
    struct Left {
        double secondsAgo = 0;  // at the moment of reading
        int hunger = 0, water = 0;
        double size = 0;
    };

private:
    std::optional<Left> readLeftFromStore();
    void show();
    std::optional<Left> left_;
    double awaySeconds_ = 0;
    int shownDay_ = 0;  // the day the card shows
    bool pending_ = false;
    bool enabled_ = true;
    engine::Handle<AppManager> app_;
    engine::Handle<FoodManager> food_;
    engine::Handle<WaterManager> water_;
    engine::Handle<GrowManager> grow_;
};

// "2d 3h", "5h 10min", "12min" in the player's language.
std::string awayDurationText(double seconds);
