#include "ui/AwayCard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/BgmManager.h"
#include "engine/CheckedCast.h"
#include "engine/PlayerSettings.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "sim/SavedMoment.h"
#include "sim/TimeManager.h"
#include "sim/WaterManager.h"
#include "text/StringMasterManager.h"

namespace {

std::string percent(int v) {
    return std::to_string(v) + "%";
}

// The water quality `secondsSinceChange` after a change (as the water manager counts it).
int qualityAfter(double secondsSinceChange) {
    double drop = std::trunc(secondsSinceChange / WaterManager::SECONDS_FROM_CLEAN_TO_DEAD * 100.0);
    return engine::clampedTo<int>(std::max(100.0 - drop, 0.0));
}

double sizeAfter(double secondsSinceAdoption) {
    float rate = (GrowManager::POOL_CHANGE_COND_SIZE - GrowManager::DEFAULT_SIZE) / 365.0f;
    return secondsSinceAdoption / 86400.0 * rate + GrowManager::DEFAULT_SIZE;
}

}  // namespace

std::string awayDurationText(double seconds) {
    StringMasterManager* s = StringMasterManager::Instance();
    long total = engine::clampedTo<long>(std::max(seconds, 0.0) / 60.0);  // whole minutes
    long days = total / 1440, hours = (total / 60) % 24, minutes = total % 60;
    auto two = [](long a, long b) {
        return std::vector<std::optional<std::string>>{std::to_string(a), std::to_string(b)};
    };
    if (days > 0) return s->Get("AWAY_SPAN_DH", two(days, hours));
    if (hours > 0) return s->Get("AWAY_SPAN_HM", two(hours, minutes));
    return s->Get("AWAY_SPAN_M", static_cast<int>(minutes));
}

void AwayCard::awake() {
    // The settings page's choice (in the store) wins over the settings file.
    enabled_ = engine::player_settings::flag(world(), engine::player_settings::kAwayCard, true);
    app_ = engine::handleOf(world().find<AppManager>());
    food_ = engine::handleOf(world().find<FoodManager>());
    water_ = engine::handleOf(world().find<WaterManager>());
    grow_ = engine::handleOf(world().find<GrowManager>());
    if (auto* p = panel.get()) p->setActive(false);
}

std::optional<AwayCard::Left> AwayCard::readLeftFromStore() {
    engine::Prefs& prefs = world().prefs();
    // Only a pet that was already there has a "before": a first launch has nothing to tell.
    if (prefs.getInt(Player::playerTypeSaveKey, 0) == 0 || !prefs.hasKey(TimeManager::lastSaveDateSaveKey))
        return std::nullopt;
    auto away = SavedMoment::elapsedSeconds(world(), TimeManager::lastSaveDateSaveKey);
    if (!away) return std::nullopt;
    Left l;
    l.secondsAgo = *away;
    l.hunger =
        std::clamp(prefs.getInt(FoodManager::hungryParamSaveKey, FoodManager::NEVER_STORED_VALUE), 0, 100);
    l.water = 100;
    if (prefs.hasKey(WaterManager::lastWaterChangeDateSaveKey))
        if (auto sinceChange = SavedMoment::elapsedSeconds(world(), WaterManager::lastWaterChangeDateSaveKey))
            l.water = qualityAfter(*sinceChange - *away);
    l.size = GrowManager::DEFAULT_SIZE;
    if (prefs.hasKey(TimeManager::firstSaveDateSaveKey))
        if (auto age = SavedMoment::elapsedSeconds(world(), TimeManager::firstSaveDateSaveKey))
            l.size = sizeAfter(*age - *away);
    return l;
}

void AwayCard::start() {
    if (!enabled_) return;
    // A cold start: the store still holds the moment of the last save (the first refresh has not
    // run yet) and the values as they were then.
    left_ = readLeftFromStore();
    if (left_ && left_->secondsAgo >= MIN_AWAY_SECONDS) {
        awaySeconds_ = left_->secondsAgo;
        pending_ = true;
    }
}

void AwayCard::onPause(bool paused) {
    if (!enabled_) return;
    if (paused) {
        Left l;
        l.hunger = food_ ? food_->shownValue : 0;
        l.water = water_ ? water_->shownValue : 0;
        l.size = grow_ ? grow_->_getCurrentPlayerSize() : GrowManager::DEFAULT_SIZE;
        left_ = l;
        return;
    }
    if (!left_) return;
    // The wall clock tells how long the player was away (the device may have slept): the growth
    // refresh stamped the last save moment just before the app went away.
    auto away = SavedMoment::elapsedSeconds(world(), TimeManager::lastSaveDateSaveKey);
    if (away && *away >= MIN_AWAY_SECONDS) {
        awaySeconds_ = *away;
        pending_ = true;
    }
}

void AwayCard::update() {
    AppManager* app = app_.get();
    // The card's day is the header's: while the card is open (the player reading it as a day turns,
    // a restored pet arriving under it), it follows.
    if (engine::Object* p = panel.get(); p && p->activeSelf() && grow_) {
        if (int dayNow = grow_->getDay(); dayNow != shownDay_) {
            shownDay_ = dayNow;
            if (auto* t = day.get()) t->text = StringMasterManager::Instance()->Get("AWAY_DAY", dayNow);
        }
    }
    if (!pending_) {
        // A life forgiven while the player was here is not news for a later card.
        if (app && app->state() == STATE::NORMAL && !(panel && panel->activeSelf()))
            app->forgivenNow = Forgiven::None;
        return;
    }
    if (!app || app->state() != STATE::NORMAL) return;
    // After the dialogs of the start (growth, notices, ...): wait while any other panel is open.
    for (auto* marker : world().findAll<engine::PanelMarker>())
        if (&marker->object() != panel.get()) return;
    pending_ = false;
    show();
}

void AwayCard::show() {
    engine::Object* p = panel.get();
    if (!p || !left_) return;
    StringMasterManager* s = StringMasterManager::Instance();
    Player* pet = world().find<Player>();
    std::string name = pet ? pet->GetPlayerName() : std::string();
    int hungerNow = food_ ? food_->shownValue : left_->hunger;
    int waterNow = water_ ? water_->shownValue : left_->water;
    double sizeNow = grow_ ? grow_->_getCurrentPlayerSize() : left_->size;
    int dayNow = grow_ ? grow_->getDay() : 1;
    char grew[32];
    std::snprintf(grew, sizeof grew, "%.2fcm", std::max(0.0, sizeNow - left_->size) * 5.0);

    auto set = [](engine::Handle<engine::Text>& t, const std::string& text) {
        if (auto* x = t.get()) x->text = text;
    };
    set(title, s->Get("AWAY_TITLE"));
    set(time, s->Get("AWAY_TIME", awayDurationText(awaySeconds_)));
    set(hunger, s->Get("AWAY_HUNGER",
                       std::vector<std::optional<std::string>>{percent(left_->hunger), percent(hungerNow)}));
    set(water, s->Get("AWAY_WATER",
                      std::vector<std::optional<std::string>>{percent(left_->water), percent(waterNow)}));
    set(growth, s->Get("AWAY_GROWTH", std::vector<std::optional<std::string>>{name, std::string(grew)}));
    set(day, s->Get("AWAY_DAY", dayNow));
    shownDay_ = dayNow;
    set(hint, s->Get("AWAY_CLOSE"));
    AppManager* app = app_.get();
    Forgiven why = app ? app->forgivenNow : Forgiven::None;
    std::string savedText;
    if (why == Forgiven::Starved) savedText = s->Get("AWAY_SAVED_HUNGER", name);
    if (why == Forgiven::DirtyWater) savedText = s->Get("AWAY_SAVED_WATER", name);
    set(saved, savedText);
    if (auto* img = picture.get())
        img->sprite = why == Forgiven::None ? "Sprites/Moments/away" : "Sprites/Moments/saved";
    p->setActive(true);
    PlayGameSe(world(), "welcome_back");
}

void AwayCard::close() {
    if (auto* p = panel.get()) p->setActive(false);
    if (auto* app = app_.get()) app->forgivenNow = Forgiven::None;
}
