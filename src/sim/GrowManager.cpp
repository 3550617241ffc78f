/*
 * Turns the time since the first save date into the pet's size, day count and drawn scale, and
 * moves it to the next home. Nothing about the size is stored: each refresh works it out again
 * from the time manager and the saved home level. The move only raises that level behind a screen
 * fade, and the periodic refresh then picks up the new picture and scale.
 */
#include "sim/GrowManager.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "device/PhotoAlbum.h"
#include "engine/CheckedCast.h"
#include "engine/Prefs.h"
#include "engine/ScreenFade.h"
#include "engine/World.h"
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "sim/HomeLook.h"
#include "sim/Player.h"
#include "sim/TimeManager.h"
#include "text/StringMasterManager.h"

void GrowManager::awake() {
    timeManager = engine::handleOf(world().find<TimeManager>());
    appManager = engine::handleOf(world().find<AppState>());
}

void GrowManager::update() {
    updateIntervalCount += world().time().deltaTime;
    if (updateIntervalCount > UPDATE_INTERVAL_SEC) {
        // Only this state holds the refresh back; unlike hunger, growth is still refreshed during
        // DIE and RESET. The counter is kept, so the refresh follows as soon as the state changes.
        if (appManager && appManager->state() == STATE::CANT_UPDATE_WAITING) return;
        updateIntervalCount = 0;
        _updatePlayerSize();
    }
}

int GrowManager::poolLv() const {
    return world().prefs().getInt(poolLvSaveStringKey, 0);
}

double GrowManager::_getCurrentPlayerSize() {
    double elapsed = timeManager ? timeManager->getPassedSecFromFirstSaveDate() : 0.0;
    // The daily rate is a single-precision value: slightly below 5.5 / 365.
    float rate = (POOL_CHANGE_COND_SIZE - DEFAULT_SIZE) / 365.0f;
    // Growth is linear: size 1 at the start and about 6.5 after 365 days, with no upper limit
    // here.
    return elapsed / 86400.0 * rate + DEFAULT_SIZE;
}

std::string GrowManager::_getSizeText(double size) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", size * 5.0);
    std::string text = buf;
    size_t digitsStart = (text[0] == '-') ? 1 : 0;
    size_t point = text.find('.');
    if (point == std::string::npos) point = text.size();
    // Commas go in from the decimal point leftwards, so earlier positions stay valid: size 250
    // gives 1250.000000, then "1,250.000000cm". Starting after a minus sign avoids a comma right
    // behind it.
    for (size_t i = point; i > digitsStart + 3; i -= 3) text.insert(i - 3, ",");
    return text + "cm";
}

int GrowManager::_getDay() {
    double elapsed = timeManager ? timeManager->getPassedSecFromFirstSaveDate() : 0.0;
    // Within what an int holds even for a clock set far off (the day is then the nearest end).
    const int days = engine::clampedTo<int>(elapsed / 86400.0);
    // The first 24 hours are day 1 and 86400 s gives day 2. The largest int is returned as it is,
    // since adding 1 would overflow.
    return days < INT_MAX ? days + 1 : days;
}

void GrowManager::_updatePlayerSize() {
    double size = _getCurrentPlayerSize();
    int level = poolLv();
    // A higher home level draws the same pet smaller: size 6.5 has scale 6.5 at level 0 but 3.25
    // at level 1.
    float scale = static_cast<float>(size / (static_cast<double>(level) + 1.0));
    if (auto* pet = player.get()) {
        Player* p = pet->getComponent<Player>();
        bool flip = p && p->isFlip;
        pet->transform().localScale = {flip ? -scale : scale, scale, scale};
    }
    if (auto* t = sizeText.get()) t->text = _getSizeText(size);
    // The day count moves on at midnight while the game stays open, with the size.
    updateDayText();
    // The test is on the drawn scale, so level 0 needs size 6.5 and level 1 needs 13, reached
    // after about 796 days.
    if (auto* b = poolChangeButton.get()) b->setActive(scale >= POOL_CHANGE_COND_SIZE);
    if (auto* look = homeLook.get()) {
        // The look is rebuilt only when the level differs from the one showing, as this runs about
        // twice a second.
        if (!look->showing(level)) look->showLevel(level);
    } else if (auto* home = homeSprite.get()) {
        home->sprite = "Sprites/Home/level" + std::to_string(level < 0 ? 0 : level);
    }
    if (timeManager) timeManager->updateLastSaveDateString();
}

void GrowManager::updatePlayerSizeAndDispDialog() {
    std::string size = _getSizeText(_getCurrentPlayerSize());
    Player* p = world().find<Player>();
    std::string name = p ? p->GetPlayerName() : std::string();
    StringMasterManager* strings = StringMasterManager::Instance();
    std::string first = strings->Get("DIALOG_GROW_TITLE", name);
    std::string second = strings->Get("DIALOG_GROW_BODY", size);
    if (appManager) Dialog::SetNormalLabel();  // what AppManager::SetDialogNomralLabel does
    DialogManager::Instance()->ShowSubmitDialog(strings->Get("DIALOG_GROW_HEADER"), first + "\n" + second,
                                                [](bool) {});
    if (timeManager) timeManager->updateLastSaveDateString();
    _updatePlayerSize();
}

void GrowManager::updateDayText() {
    if (auto* t = dayText.get()) t->text = StringMasterManager::Instance()->Get("UI_DAY", _getDay());
}

// Returns at once; the saved level changes half a second later, inside the routine.
void GrowManager::incrementPoolLv() {
    startRoutine(_execIncrementPoolLv());
}

engine::Routine GrowManager::_execIncrementPoolLv() {
    engine::ScreenFade& fade = world().screenFade();
    fade.fadeTo(engine::Color::black(), 0.5f);
    co_await engine::seconds(0.5);
    // Written after the fade to black has had its time, so the change of home begins under cover.
    // The milestone below reads the level again and so records the new one.
    world().prefs().setInt(poolLvSaveStringKey, poolLv() + 1);
    if (album::enabled(world()))
        album::recordMilestone(world(), {.kind = "home", .day = getDay(), .level = poolLv()});
    fade.fadeTo({0.9f, 1, 1, 1}, 0.5f);
    co_await engine::seconds(0.4);
    fade.fadeTo({0.9f, 1, 1, 0}, 2.0f);
    co_await engine::seconds(2.0);
    // Set last, 0.5 + 0.4 + 2.0 = 2.9 s after the start, so NORMAL returns once the pale cover has
    // had time to clear.
    if (appManager) appManager->setState(STATE::NORMAL);
}

// Time and level must go back together: a new pet of size 1 with level 1 left over would be drawn
// at 0.5.
void GrowManager::reset() {
    if (timeManager) timeManager->reset();
    world().prefs().setInt(poolLvSaveStringKey, 0);
}
