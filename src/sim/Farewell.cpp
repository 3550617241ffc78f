/*
 * Empties the home, shows a card with the pet's name and days, then runs the caller's callback,
 * with phase_ marking how far the sequence has come. Play() goes through Begin() and starts the
 * coroutine that carries the later phases, which End() can cut short. What was taken down is noted
 * in a per-world record, not in the component, so that the next scene's instance can put it back
 * from start().
 */
#include "sim/Farewell.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "audio/BgmManager.h"
#include "engine/Log.h"
#include "engine/PlayerSettings.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "shell/AdManager.h"
#include "shell/YuansHTPanel.h"
#include "sim/FoodManager.h"
#include "sim/WaterManager.h"
#include "text/StringMasterManager.h"

namespace {

// What a farewell holds back, kept for the run: the main scene is loaded again for the new pet, and
// that scene's farewell gives it back.
struct FarewellHold {
    bool ads = false;
    bool widgets = false;
};

// Each flag is cleared as its part is given back, so a second call, or a first scene with nothing
// held, changes nothing.
void giveBack(engine::World& world) {
    FarewellHold& hold = world.perWorld<FarewellHold>();
    if (hold.ads) {
        hold.ads = false;
        DAVAVUD::AdManager& ads = DAVAVUD::AdManager::Instance();
        ads.SetHeld(false);
        ads.OpenAd(DAVAVUD::ADNAME::banner);
    }
    if (hold.widgets) {
        hold.widgets = false;
        if (auto* widgets = YuansHTPanel::Instance()) widgets->HTState(true);
    }
}

}  // namespace

bool Farewell::Enabled(const engine::World& world) {
    return world.settings().getBool(SETTING, true);
}

const char* Farewell::phaseName(Phase phase) {
    switch (phase) {
        case Phase::Off:
            return "off";
        case Phase::Quiet:
            return "quiet";
        case Phase::Pause:
            return "pause";
        case Phase::Card:
            return "card";
        case Phase::Leaving:
            return "leaving";
    }
    return "off";
}

void Farewell::start() {
    // The new pet's scene: what the last farewell held back comes back with it.
    giveBack(world());
}

// Acts only from Off, which lets Play() call it again after the home is already quiet. The hold
// flags are tested on their own because they outlive this component.
void Farewell::Begin() {
    if (phase_ != Phase::Off) return;
    phase_ = Phase::Quiet;
    engine::World& w = world();
    emptyHome();
    FarewellHold& hold = w.perWorld<FarewellHold>();
    DAVAVUD::AdManager& ads = DAVAVUD::AdManager::Instance();
    if (!hold.ads) {
        hold.ads = true;
        ads.SetHeld(true);
        ads.CloseAd(DAVAVUD::ADNAME::banner);
    }
    if (auto* widgets = YuansHTPanel::Instance(); widgets && !hold.widgets) {
        hold.widgets = true;
        widgets->SetYuans(false, YUANSTYPE::DOWN);
        widgets->HTState(false);
    }
    // Its own quiet music in place of the chosen track; with the music off, silence.
    auto* bgm = w.find<BgmManager>();
    if (bgm && bgm->IsBgmAbailable()) AudioManager::Instance()->PlayBgmCrossFade(MUSIC);
}

void Farewell::emptyHome() {
    engine::World& w = world();
    if (auto* food = w.find<FoodManager>()) food->clearFood();
    if (auto* water = w.find<WaterManager>()) water->clearDirt();
}

void Farewell::Play(std::string name, int dayCount, std::function<void()> done) {
    Begin();
    if (phase_ != Phase::Quiet) return;  // already playing
    phase_ = Phase::Pause;
    playing_ = startRoutine(play(std::move(name), dayCount, std::move(done)));
}

engine::Routine Farewell::play(std::string name, int dayCount, std::function<void()> done) {
    co_await engine::seconds(PAUSE_SEC);

    phase_ = Phase::Card;
    StringMasterManager* strings = StringMasterManager::Instance();
    if (auto* t = title.get()) t->text = strings->Get("FAREWELL_TITLE", name);
    if (auto* t = days.get())
        t->text = strings->Get(dayCount == 1 ? "FAREWELL_DAYS_ONE" : "FAREWELL_DAYS", dayCount);
    if (auto* t = body.get()) t->text = strings->Get("FAREWELL_BODY", name);
    engine::CanvasGroup* group = cardGroup.get();
    if (auto* c = card.get()) c->setActive(true);
    bool still = engine::player_settings::flag(world(), engine::player_settings::kReducedMotion, false);
    if (group && !still) {
        group->alpha = 0;
        // At 0.75 s alpha is 0.75 / 1.5 = 0.5. The loop can end short of 1, so full alpha is set
        // after it, which also serves reduced motion.
        for (float t = 0; t < CARD_FADE_SEC; t += world().time().deltaTime) {
            group->alpha = std::clamp(t / CARD_FADE_SEC, 0.0f, 1.0f);
            co_await engine::nextFrame();
        }
    }
    if (group) group->alpha = 1;
    co_await engine::seconds(CARD_SEC);

    phase_ = Phase::Leaving;
    // Stops the music only when the farewell's own track is current; any other track is left
    // alone.
    if (auto* audio = AudioManager::Instance(); audio->currentBgmName() == MUSIC) audio->StopBgm();
    co_await engine::seconds(MUSIC_OUT_SEC);
    // Cleared before the callback, so an End() made from inside it finds no routine to stop. The
    // phase stays Leaving, which keeps Begin() and Play() from starting over in this scene unless
    // End() is called.
    playing_ = {};
    if (done) done();
}

void Farewell::End() {
    if (phase_ == Phase::Off) return;
    // Stopping a routine still under way drops its callback, so the reset that was to follow does
    // not run. Pellets and dirt already cleared are not put back.
    if (playing_) stopRoutine(playing_);
    playing_ = {};
    phase_ = Phase::Off;
    if (auto* c = card.get()) c->setActive(false);
    engine::World& w = world();
    giveBack(w);
    if (auto* bgm = w.find<BgmManager>()) bgm->PlayCurrentBgm();
}
