// The button dispatcher with its settings, the menu and the naming panel, on the main scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "audio/AudioManager.h"
#include "engine/NullServices.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "platform/AnalyticsClient.h"
#include "platform/StandIns.h"
#include "shell/DialogPanel.h"
#include "shell/ExitPanel.h"
#include "shell/KelPrefs.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "support/GameFixture.h"
#include "text/StringMasterManager.h"
#include "text/TextStringReplacer.h"
#include "ui/ButtonManager.h"
#include "ui/NameInputPanel.h"

namespace {

// Drives the main scene by handing button names to the dispatcher, then checks what changed:
// labels, saved settings, the playing track, reported screens, dialogs and the pet's name. Every
// test gets a fixture of its own, whose SetUp seeds a named pet, loads the scene and clears the
// opening dialog, so each one begins in the NORMAL state. The helpers look objects up anew at each
// call, and a null from openDialog or namePanel means that nothing of the kind is showing. Tests
// run a frame where a panel has to appear or go before they look again.
struct MainScreen : ::testing::Test {
    GameFixture fx;
    // Declared after fx, so it is built once the world exists and is destroyed before that world
    // goes.
    engine::WorldScope running{fx.world()};
    void SetUp() override {
        // openDialog reaches dialogs through this manager, so it is made before the scene starts
        // and kept over the load.
        if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
        // The settings are written before startIn so that the scene finds them when it starts.
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
        fx.prefs().setString("playerName", "Spike");
        fx.startIn("default");
        fx.step();
        closeDialog();  // the growth dialog of the cold start
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on from
        // another state.
        ASSERT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    }
    // Calls the dispatcher directly, so a button works here even while the menu that holds it is
    // closed.
    void press(const std::string& name) { fx.find<ButtonManager>()->OnButtonInput(name); }
    ButtonManager& buttons() { return *fx.find<ButtonManager>(); }
    // A panel that exists but is inactive or not enabled counts as no dialog.
    DialogPanel* openDialog() {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        return panel && panel->object().activeInHierarchy() && panel->isEnable() ? panel : nullptr;
    }
    // A question is answered with OK, so this can't be used to back out of one. With no dialog
    // open it only runs a frame.
    void closeDialog() {
        if (auto* d = openDialog()) (d->isQuestion() ? d->butOk : d->butClose)->click();
        fx.step();
    }
    // Looks the words up in the current language, so an expected label follows a language change.
    std::string text(const std::string& key, std::optional<std::string> arg = std::nullopt) {
        return StringMasterManager::Instance()->Get(key, arg);
    }
    // This is the live list, which grows with later presses; a test that compares counts must copy
    // the size first.
    const std::vector<std::string>& screens() { return platform::StandIns::current()->analytics().screens; }
    std::string playing() { return AudioManager::Instance()->currentBgmName(); }
    NameInputPanel* namePanel() { return fx.world().find<NameInputPanel>(); }
};

}  // namespace

TEST_F(MainScreen, MusicButtonCyclesTracksAndOff) {
    EXPECT_EQ(buttons().bgmConfigButtonText->text, text("BUTTON_BGM", "1"));
    EXPECT_EQ(playing(), "bgm_1");
    press("bgm");
    EXPECT_EQ(buttons().bgmConfigButtonText->text, text("BUTTON_BGM", "2"));
    EXPECT_EQ(playing(), "bgm_2");
    press("bgm");
    EXPECT_EQ(buttons().bgmConfigButtonText->text, "BGM: Off");
    EXPECT_EQ(playing(), "");
    // Off is saved as a position of its own after the two tracks, so the next press wraps round to
    // track 1.
    EXPECT_EQ(fx.prefs().getInt("CURRENT_BGM_INDEX_SAVE_KEY"), 2);
    press("bgm");
    EXPECT_EQ(buttons().bgmConfigButtonText->text, text("BUTTON_BGM", "1"));
    EXPECT_EQ(playing(), "bgm_1");
}

TEST_F(MainScreen, SoundButtonTwiceLeavesSoundOnAndTheChosenTrackPlaying) {
    press("sound");
    // The saved value is the mute flag: 1 is silent, 0 is sound on.
    EXPECT_EQ(fx.prefs().getInt("CONFIG_SAVE_KEYSOUND"), 1);
    EXPECT_TRUE(AudioManager::Instance()->MuteMode);
    EXPECT_EQ(playing(), "");
    press("bgm");  // muted: the track is chosen, its request dropped
    EXPECT_EQ(playing(), "");
    press("sound");
    EXPECT_EQ(fx.prefs().getInt("CONFIG_SAVE_KEYSOUND"), 0);
    EXPECT_FALSE(AudioManager::Instance()->MuteMode);
    // Track 1 was playing before the mute and the muted press moved the choice to 2, so bgm_2 must
    // start, not the track that was interrupted.
    EXPECT_EQ(playing(), "bgm_2") << "sound on again plays the track the menu shows";
}

TEST_F(MainScreen, EveryPressButFoodIsReported) {
    size_t before = screens().size();
    press("food");
    EXPECT_EQ(screens().size(), before);
    // Shows that the food press did its work, so the unchanged count above doesn't come from an
    // ignored press.
    EXPECT_EQ(fx.find<FoodManager>()->GetFoodObjList().size(), 1u);
    press("X");
    ASSERT_EQ(screens().size(), before + 1);
    EXPECT_EQ(screens().back(), "/Button/X");
    EXPECT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    press("option");
    EXPECT_EQ(screens().back(), "/Button/option");
}

TEST_F(MainScreen, LanguageButtonRelabelsTheScreenAndComesBackAfterFivePresses) {
    EXPECT_EQ(StringMasterManager::Instance()->GetCurrentLangName(), "en");
    engine::Text* caption = nullptr;
    // The caption is found by its string key, and the same pointer is read after each change, so
    // the label has to be rewritten in place.
    for (auto* r : fx.world().findAll<TextStringReplacer>())
        if (r->stringKey == "UI_HUNGER") caption = r->object().getComponent<engine::Text>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Fullness");
    press("lang");
    EXPECT_EQ(StringMasterManager::Instance()->GetCurrentLangName(), "ja");
    EXPECT_EQ(fx.prefs().getString("LANG_SAVE_KEY"), "ja");
    EXPECT_EQ(buttons().langConfigButtonText->text, "日本語");
    EXPECT_EQ(caption->text, "満腹度");
    EXPECT_EQ(fx.find<GrowManager>()->dayText->text, "1日目");
    press("lang");
    // Labels without a key of their own, like the day count and the pet's name, change font too.
    EXPECT_EQ(fx.find<GrowManager>()->dayText->font, "Font/ko/1");
    EXPECT_EQ(fx.find<Player>()->nameText->font, "Font/ko/1");
    EXPECT_EQ(fx.find<Player>()->nameText->text, "Spike");
    // Two presses have led from en through ja to ko; the three in the loop bring the total to five
    // and end on en.
    std::vector<std::string> seen{"ko"};
    for (int i = 0; i < 3; ++i) {
        press("lang");
        seen.push_back(StringMasterManager::Instance()->GetCurrentLangName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ko", "tc", "sc", "en"}));
    EXPECT_EQ(caption->text, "Fullness");
}

TEST_F(MainScreen, ResetAsksFirstAndOnlyOkResets) {
    // Cancel, the corner cross and a tap beside the card all back out; only OK starts over.
    for (int way = 0; way < 3; ++way) {
        press("reset");
        ASSERT_NE(openDialog(), nullptr);
        // The question names the pet "Hedgehog", not the saved name "Spike".
        EXPECT_EQ(openDialog()->msg->text, text("DIALOG_RESET", "Hedgehog"));
        if (way == 0) openDialog()->butCancel->click();
        if (way == 1) openDialog()->butClose->click();
        if (way == 2) openDialog()->BgClick();
        fx.step();
        EXPECT_EQ(openDialog(), nullptr) << way;
        EXPECT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL) << way;
    }
    press("reset");
    openDialog()->butOk->click();
    // Read without running a frame: the click on OK itself sets the state.
    EXPECT_EQ(fx.find<AppManager>()->state(), STATE::RESET);
}

TEST_F(MainScreen, MenuFadesInAndIsDeactivatedOnceItHasFadedOut) {
    engine::Object* menu = buttons().menuPanel.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->activeSelf());
    press("menu");
    EXPECT_TRUE(menu->activeSelf());
    fx.advance(0.5);
    EXPECT_FLOAT_EQ(menu->getComponent<engine::CanvasGroup>()->alpha, 1.0f);
    press("menu_close");
    fx.advance(0.1);
    // 0.1 s into the fade the menu must still be active, or it would vanish at once; by 0.4 s in
    // all it must be off.
    EXPECT_TRUE(menu->activeSelf());
    fx.advance(0.3);
    EXPECT_FALSE(menu->activeSelf());
}

TEST_F(MainScreen, NamingPanelOffersEachSuggestionOncePerRound) {
    press("name");
    fx.step();
    NameInputPanel* panel = namePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->object().transform().parent(), &fx.world().findObject("Canvas")->transform());
    std::string all;
    // Builds "0,1,...,43": 44 positions with no comma at either end. The full pool is already
    // saved when the panel opens, before a name is taken.
    for (int i = 0; i < 44; ++i) all += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(KelPrefs::GetStr("NAMEPATH", ""), all);
    std::string shown = panel->textName->text;
    // The name and its position are copied now because OK removes the panel.
    int index = std::stoi(panel->index);
    EXPECT_EQ(shown, text("NAME_SUGGEST_" + std::to_string(index)));

    panel->OnButtonClick("ok");
    fx.step();
    EXPECT_EQ(namePanel(), nullptr);
    EXPECT_EQ(fx.find<Player>()->GetPlayerName(), shown);
    EXPECT_EQ(fx.find<Player>()->nameText->text, shown);
    std::string left = KelPrefs::GetStr("NAMEPATH", "");
    std::set<std::string> remaining;
    // Splits at the commas, with the end of the text closing the last field. For "3,5" the fields
    // start at 0 and 2; start then becomes 4, past the size of 3, and the loop ends.
    for (size_t start = 0, comma; start <= left.size(); start = comma + 1) {
        comma = left.find(',', start);
        if (comma == std::string::npos) comma = left.size();
        remaining.insert(left.substr(start, comma - start));
    }
    // One of 44 is gone. Since a set drops duplicates, 43 also shows that the remaining positions
    // all differ.
    EXPECT_EQ(remaining.size(), 43u);
    EXPECT_EQ(remaining.count(std::to_string(index)), 0u);

    // "cancel" keeps the pool and the name.
    press("name");
    fx.step();
    ASSERT_NE(namePanel(), nullptr);
    namePanel()->OnButtonClick("cancel");
    fx.step();
    EXPECT_EQ(KelPrefs::GetStr("NAMEPATH", ""), left);
    EXPECT_EQ(fx.find<Player>()->GetPlayerName(), shown);
}

TEST_F(MainScreen, TakingTheLastSuggestionStartsTheRoundAgain) {
    // With a single position left the panel has no choice, which makes the suggested name
    // predictable.
    KelPrefs::SetStr("NAMEPATH", "34");
    press("name");
    fx.step();
    ASSERT_NE(namePanel(), nullptr);
    EXPECT_EQ(namePanel()->textName->text, "Cookie");  // English for position 34
    namePanel()->OnButtonClick("ok");
    fx.step();
    // The fallback differs from the expected value, so a missing key can't pass for an emptied
    // pool.
    EXPECT_EQ(KelPrefs::GetStr("NAMEPATH", "x"), "");
    EXPECT_EQ(fx.find<Player>()->GetPlayerName(), "Cookie");
    press("name");
    fx.step();
    ASSERT_NE(namePanel(), nullptr);
    std::string pool = KelPrefs::GetStr("NAMEPATH", "");
    // 43 commas separate 44 positions. The pool stayed empty after OK and is filled again only
    // when the panel next opens.
    EXPECT_EQ(std::count(pool.begin(), pool.end(), ','), 43);
}

TEST_F(MainScreen, ATypedNameIsWhatOkGives) {
    press("name");
    fx.step();
    ASSERT_NE(namePanel(), nullptr);
    auto* input = namePanel()->object().getComponentInChildren<engine::InputField>();
    ASSERT_NE(input, nullptr);
    // Replaces the suggestion the panel opened with, so OK has to take the field's text.
    input->setText("Prickles");
    namePanel()->OnButtonClick("ok");
    fx.step();
    EXPECT_EQ(fx.find<Player>()->GetPlayerName(), "Prickles");
}

TEST_F(MainScreen, StoreAndOtherAppsPagesOpenInTheBrowserAndQuitShowsTheExitPanel) {
    press("review");
    press("other_apps");
    const auto& opened = fx.browser().opened;
    // Stops the test here if a page did not open, since both entries are indexed below.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("?id="), std::string::npos);
    EXPECT_NE(opened[1].find("redirect_otherapps?appid="), std::string::npos);
    press("quit");
    fx.step();
    auto* exitPanel = DAVAVUD::KelUIManager::Inst()->Panel<DAVAVUD::ExitPanel>();
    ASSERT_NE(exitPanel, nullptr);
    EXPECT_TRUE(exitPanel->object().activeInHierarchy());
}
