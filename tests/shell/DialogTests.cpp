// The dialog service on the publisher's dialog panel, the native plugin's labels and answers, the
// one-shot timer, the string master's language choice and the labels' text replacer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "platform/NativeDialog.h"
#include "platform/StandIns.h"
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "support/GameFixture.h"
#include "text/StringMasterManager.h"
#include "text/TextStringReplacer.h"
#include "ui/InstantTimer.h"

namespace {

struct Dialogs : ::testing::Test {
    GameFixture fx;
    // Declared after fx, so it is built once the world exists and ends before the world is
    // destroyed.
    engine::WorldScope running{fx.world()};
    void SetUp() override {
        if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
        fx.step();
    }
    // Null stands for "no dialog on screen": no manager, no such panel, an inactive object or a
    // panel that is not enabled all give the same answer. The tests use it both to require a
    // dialog and to prove that one has closed.
    DialogPanel* panel() {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* p = ui ? ui->Panel<DialogPanel>() : nullptr;
        return p && p->object().activeInHierarchy() && p->isEnable() ? p : nullptr;
    }
    const platform::NativeDialog& plugin() { return platform::StandIns::current()->nativeDialog(); }
};

}  // namespace

TEST_F(Dialogs, TheFrontStartsWithPlainLabelsAndEveryDialogHandsOverTheLocalizedOnes) {
    // The result is not used; the labels are read before any dialog is shown, so these are the
    // starting words and not the localized ones.
    DialogManager::Instance();
    EXPECT_EQ(plugin().labels().decide, "YES");
    EXPECT_EQ(plugin().labels().cancel, "NO");
    EXPECT_EQ(plugin().labels().close, "CLOSE");
    // Cleared here so that the log checks below can only match lines written by ShowTitleDialog.
    engine::Log::clear();
    Dialog::ShowTitleDialog("Hello");
    auto* strings = StringMasterManager::Instance();
    EXPECT_EQ(plugin().labels().decide, strings->Get("BUTTON_OK"));
    EXPECT_EQ(plugin().labels().cancel, strings->Get("BUTTON_CANCEL"));
    EXPECT_EQ(plugin().labels().close, strings->Get("BUTTON_CLOSE"));
    ASSERT_NE(panel(), nullptr);
    // With a single argument the text goes to the message, and the title stays empty.
    EXPECT_EQ(panel()->title->text, "");
    EXPECT_EQ(panel()->msg->text, "Hello");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "ダイアログ: Hello"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "33333333333333<<<<<<Hello"));
    Dialog::SetReviewLabel();
    EXPECT_EQ(plugin().labels().decide, strings->Get("BUTTON_CHEER"));
}

TEST_F(Dialogs, ASelectDialogAnswersOkTrueAndEveryOtherWayOutFalseOnce) {
    engine::Log::clear();
    struct Case {
        const char* way;
        bool answer;
    };
    for (Case c : {Case{"ok", true}, {"cancel", false}, {"close", false}, {"background", false}}) {
        // A new list for each way out. Comparing it with a one-element list checks the value and
        // the count together, so a second call would fail as well.
        std::vector<bool> answers;
        Dialog::ShowSelectDialog("Title", "Body", [&](bool yes) { answers.push_back(yes); });
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->title->text, "Title");
        ASSERT_TRUE(panel()->butOk->object().activeInHierarchy());
        ASSERT_TRUE(panel()->butCancel->object().activeInHierarchy());
        const std::string way = c.way;
        if (way == "ok") panel()->butOk->click();
        if (way == "cancel") panel()->butCancel->click();
        if (way == "close") panel()->butClose->click();
        if (way == "background") panel()->BgClick();
        // The frame runs before both checks, so an answer repeated during that frame would also be
        // caught.
        fx.step();
        EXPECT_EQ(answers, std::vector<bool>{c.answer}) << way;
        EXPECT_EQ(panel(), nullptr) << way;
    }
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "2222222222<<<<<<Title___Body"));
    // A message after a question has its one close button again, which answers true.
    std::vector<bool> answers;
    DialogManager::Instance()->ShowSubmitDialog("T", "M", [&](bool yes) { answers.push_back(yes); });
    ASSERT_NE(panel(), nullptr);
    // The rounds above had both buttons active; a submit dialog has to switch them off again.
    EXPECT_FALSE(panel()->butOk->object().activeSelf());
    EXPECT_FALSE(panel()->butCancel->object().activeSelf());
    panel()->butClose->click();
    fx.step();
    EXPECT_EQ(answers, std::vector<bool>{true});
    Dialog::ShowNormalDialog("T", "M");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "ダイアログ: T M"));
}

TEST_F(Dialogs, AnswersForUnknownIdsOnlyWarn) {
    engine::ScopedLogSilencer quiet;
    DialogManager::Instance();
    engine::Log::clear();
    // Ids arrive as text. No dialog has been shown, so "7" is unknown, and "x" is not even a
    // number; both end in the same warning with the text as received.
    fx.world().sendMessage("DialogManager", "OnSubmit", "7");
    fx.world().sendMessage("DialogManager", "OnCancel", "x");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, "undefined id:7"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, "undefined id:x"));
    // An unknown id warns here too, yet the dismissal is still passed on to the plugin.
    DialogManager::Instance()->DissmissDialog(3);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, "undefined id:3"));
    ASSERT_FALSE(plugin().dismissed().empty());
    EXPECT_EQ(plugin().dismissed().back(), 3);
}

TEST(DialogsWithoutPanels, NothingIsShownAndNothingIsCalled) {
    GameFixture bare;  // a world without the publisher's panels
    bool called = false;
    engine::WorldScope running{bare.world()};
    Dialog::ShowTitleDialog("Lost");
    DialogManager::Instance()->ShowSubmitDialog("m", [&](bool) { called = true; });
    // Several frames, so that a callback delayed by a frame or two would still be noticed.
    bare.step(3);
    EXPECT_FALSE(called);
}

TEST_F(Dialogs, AWaitCallsBackOnceAfterItsGameTimeEvenIfTheAskerIsGone) {
    int calls = 0;
    {
        engine::Object& asker = fx.world().createObject("asker");
        // The callback captures only the counter and nothing of the asker, which is destroyed
        // while the wait is still running.
        InstantTimer::Instance()->Wait(0.5f, [&] { ++calls; });
        fx.world().destroy(asker);
    }
    fx.advance(0.45);
    EXPECT_EQ(calls, 0);
    // 0.45 + 0.1 = 0.55 s, just past the 0.5 s asked for; the further 2 s would reveal a timer
    // that repeats.
    fx.advance(0.1);
    EXPECT_EQ(calls, 1);
    fx.advance(2);
    EXPECT_EQ(calls, 1);
}

TEST(StringMasterLanguage, TheDeviceLanguageIsTakenOnceAndSaved) {
    struct Case {
        const char* device;
        const char* code;
    };
    // Chinese needs "Hans" to become sc, while zh_TW and plain zh give tc. A language without its
    // own entry, such as fr_FR, falls back to en.
    for (Case c : {Case{"zh-Hans", "sc"}, Case{"zh_TW", "tc"}, Case{"zh", "tc"}, Case{"ja_JP", "ja"},
                   Case{"ko", "ko"}, Case{"fr_FR", "en"}, Case{"en_US", "en"}}) {
        SCOPED_TRACE(c.device);
        FixtureOptions o;
        o.language = c.device;
        GameFixture fx(o);
        engine::WorldScope running{fx.world()};
        EXPECT_EQ(StringMasterManager::Instance()->GetCurrentLangName(), c.code);
        EXPECT_EQ(fx.prefs().getString("LANG_SAVE_KEY"), c.code);
    }
    // A saved choice wins over the device.
    FixtureOptions o;
    o.language = "ja";
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    // Stored before the string master is first used in this world, so the saved code is there when
    // the language is chosen.
    fx.prefs().setString("LANG_SAVE_KEY", "sc");
    EXPECT_EQ(StringMasterManager::Instance()->GetCurrentLangName(), "sc");
    EXPECT_EQ(StringMasterManager::Instance()->Get("UI_DAY", 12), "第12天");
    // Without an argument the placeholder [p1] stays in the text; with 12 it is replaced, as in
    // the line before.
    EXPECT_EQ(StringMasterManager::Instance()->Get("UI_DAY"), "第[p1]天");
    EXPECT_EQ(StringMasterManager::Instance()->Get("NO_SUCH_KEY"), "");
}

TEST(TextReplacer, FillsTheLabelAndTakesTheLanguagesFontWhenItExists) {
    FixtureOptions o;
    o.language = "en";
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    engine::World& w = fx.world();
    auto make = [&](int fontId, bool withLabel) -> engine::Text* {
        engine::Object& obj = w.createObject("label");
        engine::Text* text = nullptr;
        if (withLabel) {
            text = &obj.addComponent<engine::Text>();
            text->font = "Font/custom";
        }
        auto& r = obj.addComponent<TextStringReplacer>("UI_DAY", fontId);
        // Must be set before the step below, since "12" is what replaces the placeholder to give
        // "Day 12".
        r.replaceArgs = std::vector<std::optional<std::string>>{"12"};
        return text;
    };
    engine::Text* second = make(2, true);
    engine::Text* missing = make(9, true);
    make(1, false);  // no label to fill: nothing happens
    fx.step();
    EXPECT_EQ(second->text, "Day 12");
    EXPECT_EQ(second->font, "Font/ja/2") << "English uses the Japanese folder";
    EXPECT_EQ(missing->font, "Font/custom") << "a font that does not exist leaves the label's own";

    StringMasterManager::Instance()->ChangeCurrentLangName();  // en -> ja
    // Two changes are needed to see the font move: English already uses Font/ja/2, so stopping at
    // ja would change the text but not the path.
    StringMasterManager::Instance()->ChangeCurrentLangName();  // ja -> ko
    for (auto* r : w.findAll<TextStringReplacer>()) r->Refresh();
    EXPECT_EQ(second->text, "12일째");
    EXPECT_EQ(second->font, "Font/ko/2");
}
