/*
 * Derives the water's state from one stored moment, the last change. A timed refresh turns the
 * elapsed time into a quality, shows it, matches the number of dirt objects to it and sets the DIE
 * state at 0. Changing the water means stamping that moment anew and refreshing, in that order,
 * since the refresh reads the stamp back.
 */
#include "sim/WaterManager.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/BgmManager.h"
#include "engine/CheckedCast.h"
#include "engine/ScreenFade.h"
#include "engine/World.h"
#include "sim/HomeLook.h"
#include "sim/SavedMoment.h"

void WaterManager::awake() {
    appManager = engine::handleOf(world().find<AppState>());
    homeLook = engine::handleOf(world().find<HomeLook>());
}

void WaterManager::update() {
    updateIntervalCount += world().time().deltaTime;
    if (updateIntervalCount > UPDATE_INTERVAL_SEC) {
        // Returning before the count is cleared keeps the refresh due, so it runs on the first
        // frame whose state allows it.
        if (appManager && stopsTimedRefresh(appManager->state())) return;
        updateIntervalCount = 0;
        updateWaterColor();
    }
}

double WaterManager::elapsedSinceChange() {
    return SavedMoment::elapsedSeconds(world(), lastWaterChangeDateSaveKey).value_or(0.0);
}

int WaterManager::_getWaterQuality() {
    double elapsed = elapsedSinceChange();
    // The loss is cut to whole points: 90000 seconds are 14.88 %, so 14 points are lost and the
    // quality is 86. A negative elapsed time gives more than 100.
    int lost = engine::clampedTo<int>(elapsed / SECONDS_FROM_CLEAN_TO_DEAD * 100.0);
    return std::max(100 - lost, 0);
}

size_t WaterManager::dirtCount() const {
    size_t n = 0;
    // Handles whose object is gone stay listed until the next refresh, so only live ones are
    // counted.
    for (auto& h : sitList) n += h ? 1 : 0;
    return n;
}

void WaterManager::clearDirt() {
    for (auto& h : sitList)
        if (auto* dirt = h.get()) world().destroy(*dirt);
    sitList.clear();
}

void WaterManager::updateWaterColor() {
    engine::World& w = world();
    int q = _getWaterQuality();
    // A clock set back gives more than 100 %: the label, meter and look show what a gauge can.
    int shown = std::clamp(q, 0, 100);
    if (auto* t = waterText.get()) t->text = std::to_string(shown) + "%";
    shownValue = shown;
    if (auto* look = homeLook.get()) look->showWater(shown);
    // Dirt removed with its scene no longer counts.
    std::erase_if(sitList, [](const engine::Handle<engine::Object>& h) { return !h; });
    // Quality 86 calls for 1 dirt object and quality 0 for 10. Above 109 the target is negative,
    // which is why the removal loop also checks for an empty list.
    int target = (100 - q) / 10;
    if (static_cast<int>(sitList.size()) < target) {
        while (static_cast<int>(sitList.size()) < target) {
            engine::Object* dirt = w.instantiate(dirtTemplate);
            if (!dirt) {
                engine::Log::error("missing template: " + dirtTemplate);
                break;
            }
            float x = w.random().range(-3.0f, 3.0f);
            float y = w.random().range(-4.0f, 2.0f);
            dirt->transform().localPosition = {x, y, 0};
            dirt->transform().setRotationZ(transform().rotationZ() + w.random().range(-180.0f, 180.0f));
            float sx = w.random().range(-0.25f, 0.25f);
            float sy = w.random().range(-0.25f, 0.25f);
            engine::Vec3 base = dirt->transform().localScale;
            // The random amounts are added to the template's own scale, so width and height vary
            // separately by up to 0.25.
            dirt->transform().localScale = {base.x + sx, base.y + sy, base.z};
            sitList.push_back(dirt->handle());
        }
    } else {
        while (static_cast<int>(sitList.size()) > target && !sitList.empty()) {
            if (auto* oldest = sitList.front().get()) w.destroy(*oldest);
            sitList.pop_front();
        }
    }
    if (q <= 0 && appManager) appManager->setState(STATE::DIE);
}

void WaterManager::changeWater() {
    startRoutine(_execChangeWater());
}

engine::Routine WaterManager::_execChangeWater() {
    engine::ScreenFade& fade = world().screenFade();
    BgmManager* bgm = world().find<BgmManager>();
    if (bgm && bgm->IsBgmAbailable()) AudioManager::Instance()->PlaySe("shine3", 1.0f, 1.0f);
    fade.fadeTo(engine::Color::black(), 0.5f);
    co_await engine::seconds(0.5);
    // Stamped after the half-second fade to black, so the label and the dirt change while the
    // screen is dark.
    SavedMoment::stamp(world(), lastWaterChangeDateSaveKey);
    updateWaterColor();
    fade.fadeTo({0.9f, 1, 1, 1}, 0.5f);
    co_await engine::seconds(0.4);
    fade.fadeTo({0.9f, 1, 1, 0}, 2.0f);
    // As the light clears, fresh water pours in and sparkles.
    if (auto* look = homeLook.get()) look->playWaterChange();
    PlayGameSe(world(), "pour");
    co_await engine::seconds(1.0);
    if (appManager) appManager->setState(STATE::WATER_CHANGE_END);
}

void WaterManager::SetWaterCleen() {
    SavedMoment::stamp(world(), lastWaterChangeDateSaveKey);
    updateWaterColor();
}

// Unlike SetWaterCleen(), this leaves the label and the dirt as they are until the next refresh.
void WaterManager::reset() {
    SavedMoment::stamp(world(), lastWaterChangeDateSaveKey);
}

// 302400 is half of SECONDS_FROM_CLEAN_TO_DEAD. The result turns negative once that point has
// passed.
double WaterManager::getHalfWaterQualitySeconds() {
    return 302400.0 - elapsedSinceChange();
}

// 514080 seconds are 85 % of the full span, the point where the quality reaches 15. Both figures
// must follow any change to SECONDS_FROM_CLEAN_TO_DEAD.
double WaterManager::getNearDeathWaterQualitySeconds() {
    return 514080.0 - elapsedSinceChange();
}
