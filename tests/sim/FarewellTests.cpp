// The farewell to a pet that leaves, on the booted game: its last death and Start Over both play it
// (the home emptied, its own quiet music, no banner and no ad, a pause, the card with the name and
// the days together, then the new pet with its welcome); Start Over on a pet older than a day asks
// a second time; the farewell keeps its course through a trip to the background, stays silent with
// the music off, and gives way to a restored save.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "audio/BgmManager.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "platform/PublisherSdk.h"
#include "platform/StandIns.h"
#include "shell/AdManager.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/Farewell.h"
#include "sim/FoodManager.h"
#include "sim/Player.h"
#include "sim/WaterManager.h"
#include "support/GameFixture.h"
#include "support/StoredMoment.h"
#include "text/StringMasterManager.h"
#include "ui/ButtonManager.h"

namespace {

struct FarewellTest : ::testing::Test {
    GameFixture fx{[] {
        FixtureOptions o = adCapOff();
        o.settings.push_back({"ads.autoCloseSeconds", 600});
        return o;
    }()};
    engine::WorldScope running{fx.world()};

    void SetUp() override {
        fx.boot();
        closeDialogs();
        ASSERT_EQ(app().state(), STATE::NORMAL);
        fx.find<Player>()->SetPlayerName("Spike");
    }
    AppManager& app() { return *fx.find<AppManager>(); }
    Farewell& farewell() { return *fx.world().findAll<Farewell>(true).front(); }
    DialogPanel* openDialog() {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        return panel && panel->object().activeInHierarchy() && panel->isEnable() ? panel : nullptr;
    }
    std::string dialogMsg() { return openDialog() ? openDialog()->msg->text : "<no dialog>"; }
    void closeDialogs() {
        for (int i = 0; i < 5; ++i) {
            if (auto* d = openDialog()) d->butClose->click();
            fx.step(3);
        }
    }
    void answer(bool yes) {
        ASSERT_TRUE(openDialog() && openDialog()->isQuestion()) << dialogMsg();
        (yes ? openDialog()->butOk : openDialog()->butCancel)->click();
        fx.step(2);
    }
    std::string music() { return AudioManager::Instance()->currentBgmName(); }
    platform::PublisherSdk& sdk() { return fx.app().standIns()->sdk(); }
    bool cardShown() { return farewell().card && farewell().card->activeInHierarchy(); }
    std::string cardText(engine::Handle<engine::Text>& t) { return t ? t->text : "<none>"; }
    static std::string text(const char* key, std::vector<std::optional<std::string>> args) {
        return StringMasterManager::Instance()->Get(key, args);
    }
    // The pause, the card and the music fading, less `short_` seconds.
    void playFarewell(double short_ = 0) { fx.advance(Farewell::SECONDS - short_); }
};

}  // namespace

TEST_F(FarewellTest, TheLastDeathEmptiesTheHomeThenTheCardNamesThePetAndItsDaysThenTheNewPetComes) {
    storeMomentAgo(fx, "firstSaveDate", 86400 * 9 + 60);
    fx.find<FoodManager>()->PostFood();
    storeMomentAgo(fx, "lastWaterChangeDate", 86400 * 3);
    fx.find<WaterManager>()->updateWaterColor();
    ASSERT_GT(fx.find<WaterManager>()->dirtCount(), 0u);
    ASSERT_TRUE(fx.find<FoodManager>()->IsFoodExist());
    ASSERT_EQ(music(), "bgm_1");
    ASSERT_TRUE(sdk().bannerShown());
    fx.prefs().setInt(AppManager::dieCountSaveKey, 1);  // the one grace has been used
    app().setState(STATE::DIE);
    fx.step(2);

    // The goodbye over the emptied home, in the farewell's music, without ads.
    EXPECT_EQ(app().state(), STATE::CANT_UPDATE_WAITING);
    EXPECT_EQ(dialogMsg(), text("DIALOG_DIE", {"Spike", "Hedgehog"}));
    EXPECT_FALSE(app().player->activeSelf());
    EXPECT_FALSE(app().uiCanvas->activeSelf());
    EXPECT_FALSE(fx.find<FoodManager>()->IsFoodExist());
    EXPECT_EQ(fx.find<WaterManager>()->dirtCount(), 0u);
    EXPECT_EQ(farewell().phase(), Farewell::Phase::Quiet);
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(music(), Farewell::MUSIC);
    EXPECT_FALSE(sdk().bannerShown());
    DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::level_win);
    fx.step(2);
    EXPECT_EQ(sdk().shownAd(), std::nullopt) << "no interstitial during the farewell";
    // It waits for the player.
    fx.advance(20);
    EXPECT_EQ(farewell().phase(), Farewell::Phase::Quiet);

    openDialog()->butClose->click();
    fx.step(2);
    EXPECT_EQ(app().state(), STATE::RESET);
    EXPECT_EQ(farewell().phase(), Farewell::Phase::Pause);
    fx.advance(Farewell::PAUSE_SEC - 0.2);
    EXPECT_FALSE(cardShown()) << "a pause over the empty home first";
    fx.advance(0.4);
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(cardText(farewell().title), "Goodbye, Spike");
    EXPECT_EQ(cardText(farewell().days), "10 days together");
    EXPECT_EQ(cardText(farewell().body), "Thank you for\nall the love you shared.");
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(music(), Farewell::MUSIC);
    EXPECT_FALSE(sdk().bannerShown());
    EXPECT_EQ(fx.prefs().getString("playerName"), "Spike") << "nothing is reset before the farewell ends";

    // Then the new pet, with its welcome, its music and the banner again.
    playFarewell(Farewell::PAUSE_SEC + 0.2);
    fx.step(3);
    EXPECT_EQ(app().state(), STATE::NORMAL);
    EXPECT_EQ(dialogMsg(), text("TUTO_INIT_BODY", {"Hedgehog"}));
    EXPECT_EQ(fx.prefs().getString("playerName"), "Hedgehog");
    EXPECT_TRUE(app().player->activeSelf());
    EXPECT_EQ(farewell().phase(), Farewell::Phase::Off);
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(music(), "bgm_1");
    EXPECT_TRUE(sdk().bannerShown());
    EXPECT_FALSE(DAVAVUD::AdManager::Instance().Held());
}

// Start Over asks once for a pet of its first day, and a second time, by its name and its days, for
// an older one; backing out of either question keeps the pet; OK plays the farewell before the reset.
TEST_F(FarewellTest, StartOverOnAPetOlderThanADayAsksAgainByNameAndDays) {
    struct Case {
        double age;  // seconds since the adoption
        bool second;
        const char* days;
    };
    for (const Case& c :
         {Case{3600, false, "1 day together"}, Case{86400 * 2 + 60, true, "3 days together"}}) {
        SCOPED_TRACE(c.days);
        storeMomentAgo(fx, "firstSaveDate", c.age);
        std::string adopted = fx.prefs().getString("firstSaveDate");
        fx.find<ButtonManager>()->OnButtonInput("reset");
        fx.step(2);
        EXPECT_EQ(dialogMsg(), text("DIALOG_RESET", {"Hedgehog"}));
        answer(true);
        if (c.second) {
            EXPECT_EQ(dialogMsg(),
                      "You and Spike have had 3 days together.\nReally say goodbye to Spike and start over?");
            answer(false);
            EXPECT_EQ(app().state(), STATE::NORMAL);
            EXPECT_EQ(farewell().phase(), Farewell::Phase::Off);
            EXPECT_EQ(fx.prefs().getString("firstSaveDate"), adopted);
            fx.find<ButtonManager>()->OnButtonInput("reset");
            fx.step(2);
            answer(true);
            answer(true);
        }
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(app().state(), STATE::RESET);
        EXPECT_FALSE(app().player->activeSelf());
        EXPECT_EQ(music(), Farewell::MUSIC);
        fx.advance(Farewell::PAUSE_SEC + Farewell::CARD_FADE_SEC);
        EXPECT_EQ(cardText(farewell().title), "Goodbye, Spike");
        EXPECT_EQ(cardText(farewell().days), c.days);
        playFarewell(Farewell::PAUSE_SEC + Farewell::CARD_FADE_SEC);
        fx.step(3);
        EXPECT_EQ(dialogMsg(), text("TUTO_INIT_BODY", {"Hedgehog"}));
        EXPECT_NE(fx.prefs().getString("firstSaveDate"), adopted);
        closeDialogs();
        fx.find<Player>()->SetPlayerName("Spike");
    }
}

// A trip to the background in the middle leaves the farewell where it was (nothing to resume: the
// pet is leaving) and it still ends with the new pet; with the music off it plays in silence, and
// with reduced motion its card comes without a fade.
TEST_F(FarewellTest, TheFarewellKeepsItsCourseThroughTheBackgroundAndIsSilentWithTheMusicOff) {
    fx.prefs().setInt(BgmManager::CURRENT_BGM_INDEX_SAVE_KEY, 2);  // off
    fx.find<BgmManager>()->PlayCurrentBgm();
    fx.prefs().setInt("ui.reducedMotion", 1);
    app().setState(STATE::RESET);
    fx.step(2);
    EXPECT_EQ(music(), "");
    fx.advance(1);
    fx.pause();
    fx.step(5);
    fx.resume();
    fx.step(1);
    EXPECT_EQ(app().state(), STATE::RESET);
    fx.advance(Farewell::PAUSE_SEC);
    ASSERT_TRUE(cardShown());
    EXPECT_FLOAT_EQ(farewell().cardGroup->alpha, 1.0f);
    EXPECT_EQ(music(), "");
    playFarewell(Farewell::PAUSE_SEC);
    fx.step(3);
    EXPECT_EQ(app().state(), STATE::NORMAL);
    EXPECT_EQ(dialogMsg(), text("TUTO_INIT_BODY", {"Hedgehog"}));
}

// A restored save that comes in while the farewell plays (its goodbye already closed): the
// farewell stops, the pet stays with its restored name, and nothing is reset.
TEST_F(FarewellTest, ARestoredSaveEndsTheFarewellAndThePetStays) {
    fx.prefs().setInt(AppManager::dieCountSaveKey, 1);
    fx.prefs().setInt("hungryParam", 0);
    app().setState(STATE::DIE);
    fx.step(2);
    openDialog()->butClose->click();
    fx.advance(Farewell::PAUSE_SEC + 1);
    ASSERT_TRUE(cardShown());
    fx.world().findAll<Player>(true).front()->SetPlayerName("Restored");  // the pet is hidden
    app().OnPetRestored();  // what the restore's answer does once it has stored the save
    EXPECT_EQ(app().state(), STATE::NORMAL);
    EXPECT_EQ(farewell().phase(), Farewell::Phase::Off);
    EXPECT_FALSE(cardShown());
    EXPECT_TRUE(app().player->activeSelf());
    EXPECT_TRUE(app().uiCanvas->activeSelf());
    EXPECT_EQ(music(), "bgm_1");
    EXPECT_TRUE(sdk().bannerShown());
    EXPECT_EQ(fx.prefs().getInt("hungryParam"), 100) << "the starved bowl is made good";
    fx.advance(Farewell::SECONDS + 1);
    EXPECT_EQ(app().state(), STATE::NORMAL);
    EXPECT_EQ(fx.prefs().getString("playerName"), "Restored");
    EXPECT_EQ(fx.prefs().getInt("playerType"), 1);
}

// With the farewell off (farewell.scene false) the goodbye and Start Over go straight to the reset
// as they did before it: one question, the chosen music and the banner throughout.
TEST(FarewellOff, TheGoodbyeAndStartOverResetAtOnce) {
    GameFixture fx{[] {
        FixtureOptions o;
        o.settings.push_back({Farewell::SETTING, false});
        return o;
    }()};
    engine::WorldScope running{fx.world()};
    fx.boot();
    auto dialog = [] {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        return panel && panel->isEnable() ? panel : nullptr;
    };
    for (int i = 0; i < 5; ++i) {
        if (auto* d = dialog()) d->butClose->click();
        fx.step(3);
    }
    auto state = [&] { return fx.find<AppManager>()->state(); };
    storeMomentAgo(fx, "firstSaveDate", 86400 * 5);
    fx.find<ButtonManager>()->OnButtonInput("reset");
    fx.step(2);
    ASSERT_TRUE(dialog() && dialog()->isQuestion());
    dialog()->butOk->click();
    fx.step(3);
    EXPECT_EQ(state(), STATE::NORMAL) << "no second question, no farewell";
    EXPECT_EQ(dialog()->msg->text, StringMasterManager::Instance()->Get("TUTO_INIT_BODY", "Hedgehog"));
    for (int i = 0; i < 5; ++i) {
        if (auto* d = dialog()) d->butClose->click();
        fx.step(3);
    }

    fx.prefs().setInt(AppManager::dieCountSaveKey, 1);
    fx.find<AppManager>()->setState(STATE::DIE);
    fx.step(2);
    EXPECT_EQ(state(), STATE::CANT_UPDATE_WAITING);
    EXPECT_EQ(AudioManager::Instance()->currentBgmName(), "bgm_1");
    EXPECT_TRUE(fx.app().standIns()->sdk().bannerShown());
    dialog()->butClose->click();
    fx.step(3);
    EXPECT_EQ(state(), STATE::NORMAL);
    EXPECT_EQ(dialog()->msg->text, StringMasterManager::Instance()->Get("TUTO_INIT_BODY", "Hedgehog"));
}
