// Feedback for the player's actions on the booted game: a click for every button pressed (not for a
// tap on the home), the shutter and the flash of a photo, the pouring of fresh water, the reward of a
// watched video (the farewell has tests of its own, in sim/FarewellTests).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/Prefs.h"
#include "engine/ScreenFade.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/ui/UI.h"
#include "platform/StandIns.h"
#include "shell/AdManager.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/HomeLook.h"
#include "support/GameFixture.h"
#include "ui/ButtonManager.h"
#include "ui/RewardBurst.h"

namespace {

// Starts each test from a booted game with its dialogs closed and no sounds recorded. Member order
// matters: the lambda that builds fx reads pictures, and running refers to fx's world, so each
// must come after what it uses. Destruction runs in reverse, ending the world scope before the
// game goes.
struct Booted : ::testing::Test {
    std::filesystem::path pictures =
        std::filesystem::temp_directory_path() / ("hoglet-feedback-" + std::to_string(::getpid()));
    GameFixture fx{[this] {
        FixtureOptions o;
        o.settings = {{"permissions.storage", "granted"}, {"device.picturesPath", pictures.string()}};
        return o;
    }()};
    engine::WorldScope running{fx.world()};
    ~Booted() override { std::filesystem::remove_all(pictures); }
    void SetUp() override {
        fx.boot();
        closeDialogs();
        ASSERT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
        // Drops the clicks made by closing the dialogs, so that played() counts from zero in the
        // test body.
        fx.audio().takeEvents();
    }
    // Gives null unless the panel is both active in the hierarchy and enabled, since a DialogPanel
    // can exist without being on show.
    DialogPanel* openDialog() {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        return panel && panel->object().activeInHierarchy() && panel->isEnable() ? panel : nullptr;
    }
    // Steps even when no dialog is open, so that one appearing a few frames later is caught by a
    // later round; five rounds is the limit.
    void closeDialogs() {
        for (int i = 0; i < 5; ++i) {
            if (auto* d = openDialog()) d->butClose->click();
            fx.step(3);
        }
    }
    // Reading the events does not consume them, so the count is a running total since the last
    // takeEvents().
    int played(const std::string& clip) {
        int n = 0;
        for (auto& e : fx.audio().events()) n += e.what == "oneshot" && e.clip == clip;
        return n;
    }
    engine::Button& button(const std::string& name) {
        engine::Object* o = fx.world().findObject(name);
        EXPECT_TRUE(o) << name;
        return *o->getComponent<engine::Button>();
    }
};

}  // namespace

TEST_F(Booted, EveryButtonClicksButATapOnTheHomeDoesNot) {
    button("menu").click();
    fx.step(20);
    button("menu_close").click();
    fx.step(20);
    EXPECT_EQ(played("click"), 2);
    button("TapArea").click();
    fx.step();
    // The total is still the 2 from the menu buttons, so the tap added nothing.
    EXPECT_EQ(played("click"), 2);
}

TEST_F(Booted, APhotoSoundsTheShutterThenFlashes) {
    fx.find<ButtonManager>()->OnButtonInput("picture");
    fx.step();
    EXPECT_EQ(played("photo"), 1);
    // Right after the capture, a white flash that fades out.
    ASSERT_TRUE(fx.runUntil([&] { return fx.world().screenFade().color().a > 0.5f; }, 4));
    engine::Color flash = fx.world().screenFade().color();
    // Pure white sums to 3, so the three channels together may fall short by less than 0.1.
    EXPECT_GT(flash.r + flash.g + flash.b, 2.9f);
    fx.advance(0.5);
    EXPECT_EQ(fx.world().screenFade().color().a, 0.0f);
}

TEST_F(Booted, FreshWaterPoursInWithItsSound) {
    fx.find<AppManager>()->setState(STATE::WATER_CHANGE);
    fx.advance(1.05);  // through the fade to black and the first light
    EXPECT_EQ(played("shine3"), 1);
    auto* effect = fx.world().findObject("WaterEffect")->getComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(fx.runUntil([&] { return effect->visible; }, 60));
    EXPECT_EQ(played("pour"), 1);
    // rfind with position 0 can match only at the start, so a result of 0 means the sprite path
    // begins with this folder.
    EXPECT_EQ(effect->sprite.rfind("Sprites/Water/pour/", 0), 0u) << effect->sprite;
    fx.advance(1.3);
    EXPECT_EQ(effect->sprite.rfind("Sprites/Water/fresh/", 0), 0u) << effect->sprite;
    fx.advance(2.0);
    EXPECT_FALSE(effect->visible);
}

TEST(Reward, AWatchedVideoShowsItsRewardAndAFailedOneDoesNot) {
    // Each outcome gets a game of its own, so the failed run cannot leave a burst or a sound for
    // the successful one.
    for (const char* outcome : {"failed", "success"}) {
        FixtureOptions o;
        o.settings = {{"ads.outcome.game_win", outcome}};
        GameFixture fx(o);
        engine::WorldScope running{fx.world()};
        fx.boot();
        auto* burst = fx.find<RewardBurst>();
        ASSERT_TRUE(burst);
        fx.audio().takeEvents();
        DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::game_win, [](bool) {});
        fx.step(2);
        fx.app().standIns()->sdk().closeShownAd();
        fx.step(2);
        bool watched = std::string(outcome) == "success";
        EXPECT_EQ(burst->showing(), watched) << outcome;
        int rewards = 0;
        for (auto& e : fx.audio().events()) rewards += e.what == "oneshot" && e.clip == "reward";
        EXPECT_EQ(rewards, watched ? 1 : 0) << outcome;
        // Waits a little past the showing time; after a failed video this still checks that no
        // burst came late.
        fx.advance(RewardBurst::SHOW_SECONDS + 0.2);
        EXPECT_FALSE(burst->showing());
    }
}
