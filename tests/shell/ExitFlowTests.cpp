// The panel manager's back-key exit flow, its audio keys, and the dialog panel's close.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/CoinAwardPanel.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/SqlitePrefs.h"
#include "platform/StandIns.h"
#include "shell/DialogPanel.h"
#include "shell/ExitPanel.h"
#include "shell/KelUIManager.h"
#include "support/GameFixture.h"

namespace {

using DAVAVUD::ExitPanel;
using DAVAVUD::KelUIManager;

// Presses and lets go of the key before a single step, so one frame sees the whole keystroke.
void release(GameFixture& f, engine::Key key) {
    f.app().input().keyDown(key);
    f.app().input().keyUp(key);
    f.step(1);
}

// Counts the recorded SDK calls of one method. With an empty firstArg the arguments are ignored;
// otherwise the first one must be a string equal to it, and a call with no arguments or another
// type in front is not counted.
int sdkCalls(GameFixture& f, const std::string& method, const std::string& firstArg = {}) {
    const auto& calls = f.app().standIns()->sdk().calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const platform::SdkCall& c) {
        if (c.method != method) return false;
        if (firstArg.empty()) return true;
        auto* s = c.args.empty() ? nullptr : std::get_if<std::string>(&c.args[0]);
        return s && *s == firstArg;
    }));
}

// ASSERT_NE can only be used in a function returning void, and it leaves this helper, not the
// calling test.
void click(engine::Object& panel, const char* name) {
    engine::Object* o = panel.findDescendant(name);
    ASSERT_NE(o, nullptr) << name;
    o->getComponent<engine::Button>()->click();
}

// Keeps the preferences in a file instead of memory, so that a second store can read them back,
// and chooses whether the SDK claims to have its own exit dialog.
FixtureOptions onDisk(bool supportExit) {
    FixtureOptions o = adCapOff();
    o.memoryPrefs = false;
    o.settings.push_back({"sdk.supportExit", supportExit});
    return o;
}

}  // namespace

TEST(ExitFlow, BackKeyOpensTheShellsExitPanelOnceUntilItIsLeft) {
    GameFixture f(onDisk(false));
    engine::WorldScope running{f.world()};
    f.boot();
    KelUIManager* manager = KelUIManager::Inst();
    ASSERT_NE(manager, nullptr);
    ExitPanel* panel = manager->Panel<ExitPanel>();
    ASSERT_NE(panel, nullptr);

    f.prefs().setInt("EXIT_PROBE", 7);
    release(f, engine::Key::Escape);
    EXPECT_TRUE(manager->IsQuit());
    EXPECT_TRUE(panel->isEnable());
    EXPECT_TRUE(panel->object().activeInHierarchy());
    EXPECT_EQ(sdkCalls(f, "openAd", "exit_game"), 1);
    EXPECT_EQ(sdkCalls(f, "openExitGame"), 0);
    // The native ad sits under the exit panel while it is up.
    EXPECT_EQ(sdkCalls(f, "openYsAd", "load_msg"), 1);
    // Written to storage before the interstitial: a second store on the same file sees it.
    EXPECT_EQ(engine::SqlitePrefs::open(f.dataDir() / "prefs.db")->getInt("EXIT_PROBE", 0), 7);

    release(f, engine::Key::Escape);
    EXPECT_EQ(sdkCalls(f, "openAd", "exit_game"), 1);

    int nativeCloses = sdkCalls(f, "closeAd", "load_msg");
    click(panel->object(), "continue");
    EXPECT_FALSE(manager->IsQuit());
    EXPECT_FALSE(panel->isEnable());
    EXPECT_EQ(sdkCalls(f, "closeAd", "load_msg"), nativeCloses + 1);
    f.step(1);
    release(f, engine::Key::Escape);
    EXPECT_TRUE(panel->isEnable());
    EXPECT_EQ(sdkCalls(f, "openAd", "exit_game"), 2);
}

TEST(ExitFlow, SdkExitDialogTakesTheBackKeyEveryTime) {
    GameFixture f(onDisk(true));
    engine::WorldScope running{f.world()};
    f.boot();
    KelUIManager* manager = KelUIManager::Inst();
    ASSERT_NE(manager, nullptr);
    release(f, engine::Key::Escape);
    f.step(1);
    release(f, engine::Key::Escape);
    EXPECT_EQ(sdkCalls(f, "openExitGame"), 2);
    EXPECT_EQ(sdkCalls(f, "openAd", "exit_game"), 0);
    EXPECT_FALSE(manager->IsQuit());
    EXPECT_FALSE(manager->Panel<ExitPanel>()->isEnable());
}

TEST(ExitFlow, QuitButtonPathLeavesIsQuitFalseAndExitLeavesTheApp) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    KelUIManager* manager = KelUIManager::Inst();
    ExitPanel* panel = manager->Show<ExitPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(manager->IsQuit());
    click(panel->object(), "close");
    EXPECT_FALSE(manager->IsQuit());
    EXPECT_FALSE(panel->isEnable());

    manager->Show<ExitPanel>();
    click(panel->object(), "exit");
    EXPECT_EQ(sdkCalls(f, "applicationExit"), 1);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "退出游戏"));
}

TEST(ExitFlow, KeysBAndNSwitchTheGlobalAudioPause) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    engine::Log::clear();
    release(f, engine::Key::N);
    EXPECT_TRUE(f.world().audio().paused());
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "<<:False"));
    release(f, engine::Key::B);
    EXPECT_FALSE(f.world().audio().paused());
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "<<:True"));
}

// One dialog on screen at a time: one shown while another is up waits its turn and comes the frame
// after that one is closed; none replaces another, and every action is called once, with true. A
// waiting dialog whose owner has gone by its turn is dropped.
TEST(PanelManager, DialogsShownWhileOneIsUpWaitTheirTurnAndEachClosesOnceWithTrue) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    KelUIManager* manager = KelUIManager::Inst();
    DialogPanel* dialog = manager->Panel<DialogPanel>();
    ASSERT_NE(dialog, nullptr);
    // The first launch's welcome and feeding hint go first.
    for (int i = 0; i < 4 && f.runUntil([&] { return dialog->isEnable(); }, 120); ++i) {
        click(dialog->object(), "close");
        f.step(1);
    }
    ASSERT_FALSE(dialog->busy());
    std::vector<std::string> calls;
    auto config = [&](const std::string& n) {
        return DialogConfig{"t" + n, "m" + n,
                            [&calls, n](bool ok) { calls.push_back(n + std::to_string(ok)); }};
    };
    engine::Object& owner = f.world().createObject("owner");
    DialogConfig owned = config("3");
    owned.owner = owner.handle();
    manager->Show<DialogPanel>(config("1"));
    manager->Show<DialogPanel>(config("2"));
    manager->Show<DialogPanel>(owned);
    manager->Show<DialogPanel>(config("4"));
    EXPECT_EQ(dialog->title->text, "t1");
    EXPECT_EQ(dialog->msg->text, "m1");
    EXPECT_EQ(dialog->waiting().size(), 3u);

    // A tap on the background closes it; the next one comes with the next frame.
    dialog->object().getComponent<engine::Button>()->click();
    EXPECT_EQ(calls, std::vector<std::string>{"11"});
    EXPECT_FALSE(dialog->object().activeSelf());
    f.step(1);
    EXPECT_EQ(dialog->msg->text, "m2");

    // The close button does the same, once per dialog; the owner of the third has gone meanwhile.
    f.world().destroy(owner);
    click(dialog->object(), "close");
    f.step(1);
    EXPECT_EQ(dialog->msg->text, "m4");
    click(dialog->object(), "close");
    f.step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"11", "21", "41"}));
    EXPECT_FALSE(dialog->busy());
    EXPECT_FALSE(dialog->object().activeSelf());
}

TEST(PanelManager, PanelWithIsReturnIgnoresShowAndHideAndUnknownClassesAnswerNull) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    KelUIManager* manager = KelUIManager::Inst();
    // The award panel: no flow of the game opens it.
    CoinAwardPanel* panel = manager->Panel<CoinAwardPanel>();
    ASSERT_NE(panel, nullptr);
    panel->isReturn = true;
    manager->Show<CoinAwardPanel>(std::any(int32_t{30}));
    EXPECT_FALSE(panel->isEnable());
    EXPECT_FALSE(panel->object().activeSelf());
    panel->isReturn = false;
    manager->Show<CoinAwardPanel>(std::any(int32_t{30}));
    EXPECT_EQ(panel->m_AwardText->text, "30");
    panel->isReturn = true;
    manager->Hide<CoinAwardPanel>();
    EXPECT_TRUE(panel->isEnable());
    EXPECT_TRUE(panel->object().activeSelf());

    struct Unregistered : DAVAVUD::UIBase {};
    EXPECT_EQ(manager->Show<Unregistered>(), nullptr);
}
