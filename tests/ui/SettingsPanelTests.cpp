// The settings page behind the menu's gear: each row steps its setting, shows it in the player's
// language and is remembered in the store.
#include <gtest/gtest.h>

#include "device/QuietHours.h"
#include "engine/Log.h"
#include "engine/PlayerSettings.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"
#include "text/StringMasterManager.h"
#include "ui/ButtonManager.h"
#include "ui/SettingsPanel.h"

namespace {

namespace ps = engine::player_settings;

// Brings up the main scene without the loading scene. The preferences are written before startIn
// so that the scene finds them when it loads, and the UI manager is marked to be kept because it
// is created before that load. A dialog that is open after the first step is closed, leaving the
// buttons clear.
void startMain(GameFixture& fx) {
    if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
    fx.prefs().setInt("firstBootFlag", 1);
    fx.prefs().setInt("playerType", 1);
    fx.prefs().setString("playerName", "Spike");
    fx.startIn("default");
    fx.step();
    if (auto* ui = DAVAVUD::KelUIManager::Inst())
        if (auto* d = ui->Panel<DialogPanel>(); d && d->object().activeInHierarchy()) d->butClose->click();
    fx.step();
}

// Goes the player's way, first the menu and then its option button, with a step after each so that
// the press takes effect. The result is null if no page opened, so callers assert on it before
// use.
SettingsPanel* openPage(GameFixture& fx) {
    fx.find<ButtonManager>()->OnButtonInput("menu");
    fx.step();
    fx.find<ButtonManager>()->OnButtonInput("option");
    fx.step();
    return fx.find<SettingsPanel>();
}

// Searches depth first: a child is checked, then everything below it, then its next sibling. The
// root itself is never matched, and the first match wins if a name occurs twice.
engine::Object* child(engine::Object& root, const std::string& name) {
    for (engine::Transform* t : root.transform().children()) {
        if (t->object().name() == name) return &t->object();
        if (engine::Object* deeper = child(t->object(), name)) return deeper;
    }
    return nullptr;
}

// ASSERT_NE needs a void function and leaves only this helper, so after a missing row the calling
// test carries on to its next check.
void click(GameFixture& fx, SettingsPanel& page, const std::string& row) {
    engine::Object* o = child(page.object(), row);
    ASSERT_NE(o, nullptr) << row;
    o->getComponent<engine::Button>()->click();
    fx.step();
}

// A missing row gives a text that no expected label equals, so the comparison fails with a
// readable message.
std::string label(SettingsPanel& page, const std::string& row) {
    engine::Object* o = child(page.object(), row);
    return o ? o->getComponentInChildren<engine::Text>()->text : std::string("<no row>");
}

}  // namespace

TEST(SettingsPage, TheGearOpensItOverTheMenuAndEachRowStepsItsSetting) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    startMain(fx);
    SettingsPanel* page = openPage(fx);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->object().getComponent<engine::PanelMarker>()->panelName, "settings");
    // No settings are passed to this game, so these five labels are the defaults.
    EXPECT_EQ(label(*page, "text_size"), "Text size: 100%");
    EXPECT_EQ(label(*page, "contrast"), "High contrast: Off");
    EXPECT_EQ(label(*page, "motion"), "Reduce motion: Off");
    EXPECT_EQ(label(*page, "quiet_hours"), "Quiet nights: 22:00-08:00");
    EXPECT_EQ(label(*page, "away_card"), "Away card: On");
    // Pressing the gear again does not stack a second page.
    fx.find<ButtonManager>()->OnButtonInput("option");
    fx.step();
    EXPECT_EQ(fx.world().findAll<SettingsPanel>().size(), 1u);

    // Text size steps 100, 120, 140, 160 and back round.
    for (const char* shown : {"120%", "140%", "160%", "100%", "120%"}) {
        click(fx, *page, "text_size");
        EXPECT_EQ(label(*page, "text_size"), std::string("Text size: ") + shown);
    }
    EXPECT_DOUBLE_EQ(ps::textScale(fx.world()), 1.2);
    // The scale is stored as text, and as the factor rather than the percentage on the label.
    EXPECT_EQ(fx.prefs().getString(ps::kTextScale), "1.2");

    click(fx, *page, "contrast");
    click(fx, *page, "motion");
    click(fx, *page, "away_card");
    EXPECT_EQ(label(*page, "contrast"), "High contrast: On");
    EXPECT_EQ(label(*page, "away_card"), "Away card: Off");
    // The fallback of -1 tells a key that was never written from a stored 0, which matters for the
    // away card, where 0 is the expected value.
    EXPECT_EQ(fx.prefs().getInt(ps::kHighContrast, -1), 1);
    EXPECT_EQ(fx.prefs().getInt(ps::kReducedMotion, -1), 1);
    EXPECT_EQ(fx.prefs().getInt(ps::kAwayCard, -1), 0);

    // Quiet nights step through the offered windows to off and back.
    for (const char* shown : {"21:00-07:00", "23:00-09:00", "Off", "22:00-08:00"}) {
        click(fx, *page, "quiet_hours");
        EXPECT_EQ(label(*page, "quiet_hours"), std::string("Quiet nights: ") + shown);
    }
    // From 22:00-08:00, three clicks pass 21:00-07:00 and 23:00-09:00 and stop at Off.
    click(fx, *page, "quiet_hours");
    click(fx, *page, "quiet_hours");
    click(fx, *page, "quiet_hours");
    // The fallback "absent" shows that Off is written to the store, not expressed by a missing
    // key.
    EXPECT_EQ(fx.prefs().getString(QuietHours::kKey, "absent"), "");
    EXPECT_TRUE(QuietHours::inForce(fx.world()).off());

    click(fx, *page, "close");
    EXPECT_EQ(fx.find<SettingsPanel>(), nullptr);
    // The menu is still open beneath.
    EXPECT_TRUE(fx.find<ButtonManager>()->menuPanel->activeInHierarchy());
}

TEST(SettingsPage, SpeaksThePlayersLanguageAndStartsFromTheSettingsFile) {
    FixtureOptions options;
    options.language = "ja";
    // Every value here differs from the default label in the test above, so a page that ignored
    // the file would fail. The scale 1.4 is shown as 140%.
    options.settings = {{"ui.textScale", 1.4},
                        {"ui.highContrast", true},
                        {"notifications.quietHours", "23:30-06:00"},
                        {"ui.awayCard", false}};
    GameFixture fx(options);
    engine::WorldScope running{fx.world()};
    startMain(fx);
    SettingsPanel* page = openPage(fx);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(label(*page, "text_size"), "文字の大きさ：140%");
    EXPECT_EQ(label(*page, "contrast"), "くっきり表示：オン");
    EXPECT_EQ(label(*page, "quiet_hours"), "夜は通知しない：23:30-06:00");
    EXPECT_EQ(label(*page, "away_card"), "おるすばんカード：オフ");
    EXPECT_EQ(child(page->object(), "title")->getComponent<engine::Text>()->text, "設定");
    // A window of the file's own steps on to the first offered one.
    click(fx, *page, "quiet_hours");
    EXPECT_EQ(label(*page, "quiet_hours"), "夜は通知しない：22:00-08:00");
}

TEST(SettingsPage, ChoicesAreKeptAcrossRunsAndWinOverTheFile) {
    TempDir dir;
    FixtureOptions options;
    // Preferences go to files in the data directory, which both games share. TempDir is declared
    // first so that it outlives them.
    options.memoryPrefs = false;
    options.dataDir = std::filesystem::path(dir.path());
    options.settings = {{"ui.reducedMotion", false}};
    {
        // The inner block destroys the first game before the second is built, so the choices can
        // reach it only through the store.
        GameFixture fx(options);
        engine::WorldScope running{fx.world()};
        startMain(fx);
        SettingsPanel* page = openPage(fx);
        ASSERT_NE(page, nullptr);
        click(fx, *page, "motion");
        click(fx, *page, "text_size");
        click(fx, *page, "close");  // saves the store
    }
    GameFixture again(options);
    engine::WorldScope running{again.world()};
    // Both the file and the fallback say false, so true can come only from the stored choice. The
    // second game needs no scene, as the settings are read through its world.
    EXPECT_TRUE(ps::flag(again.world(), ps::kReducedMotion, false));
    EXPECT_DOUBLE_EQ(ps::textScale(again.world()), 1.2);
}

TEST(PlayerSettings, BadValuesAreLoggedAndFallBack) {
    // The warnings and errors below are provoked on purpose; logContains still finds them while
    // they are silenced.
    engine::ScopedLogSilencer quiet;
    FixtureOptions options;
    // The two values fail in different ways: 3.0 is a number out of range, logged as a warning,
    // while "yes" is a string where a boolean is needed, logged as an error.
    options.settings = {{"ui.textScale", 3.0}, {"ui.highContrast", "yes"}};
    GameFixture fx(options);
    engine::WorldScope running{fx.world()};
    // Out of range: refused, the default used (not the nearest end).
    EXPECT_DOUBLE_EQ(ps::textScale(fx.world()), 1.0);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning,
                                    "setting ui.textScale is 3: not a number from 1 to 1.6; using 1"));
    EXPECT_FALSE(ps::flag(fx.world(), ps::kHighContrast, false));
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Error, "setting ui.highContrast must be true or false"));
    // One stored text for each way to fail: no number at all, above the range, not-a-number, which
    // lies in no range, and below it. With the stored value refused, the file's 3.0 is tried and
    // refused in turn, which leaves 1.0.
    for (const char* stored : {"big", "9", "nan", "0.5"}) {
        fx.prefs().setString(ps::kTextScale, stored);
        EXPECT_DOUBLE_EQ(ps::textScale(fx.world()), 1.0) << stored;  // the file's, refused too
        EXPECT_TRUE(engine::logContains(
            engine::LogLevel::Warning,
            std::string("stored ui.textScale \"") + stored + "\" is not a number from 1.0 to 1.6"));
    }
    // A valid stored value is used although the file's is still bad, so the earlier refusals have
    // no lasting effect.
    fx.prefs().setString(ps::kTextScale, "1.4");
    EXPECT_DOUBLE_EQ(ps::textScale(fx.world()), 1.4);
}
