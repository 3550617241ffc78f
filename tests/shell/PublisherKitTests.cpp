// The publisher's text table, its sound list, the debug switches' widgets and the guide mask.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "platform/StandIns.h"
#include "shell/AudioManager.h"
#include "shell/CallActivity.h"
#include "shell/DebugActive.h"
#include "shell/DebugPanel.h"
#include "shell/GuideData.h"
#include "shell/GuidePanel.h"
#include "shell/HomePanel.h"
#include "shell/KelUIManager.h"
#include "shell/LocalizationLanguage.h"
#include "shell/MonoAudio.h"
#include "shell/MonoLanguage.h"
#include "shell/MultiTap5Button.h"
#include "shell/TutorialMask.h"
#include "support/GameFixture.h"

namespace {
// Builds options for a fixture that starts in the given device language. The settings are taken by
// value and moved on, so a caller can pass a braced list; left out, they stay empty and only the
// language is set.
FixtureOptions lang(const std::string& language,
                    std::vector<std::pair<std::string, nlohmann::json>> settings = {}) {
    FixtureOptions o;
    o.language = language;
    o.settings = std::move(settings);
    return o;
}

int sdkCalls(GameFixture& f, const std::string& method) {
    int n = 0;
    for (const auto& c : f.app().standIns()->sdk().calls()) n += c.method == method;
    return n;
}
}  // namespace

TEST(PublisherText, DeviceLanguageChoosesTheTable) {
    struct Case {
        const char* language;
        const char* exitTitle;
    };
    // Both spellings of Chinese, with a hyphen and with an underscore, lead to the Chinese table.
    // Japanese gets the same English title as "en", so English also serves as the fallback here.
    for (auto c : std::vector<Case>{
             {"zh-Hant", "退出游戏"}, {"zh_CN", "退出游戏"}, {"ja", "Quit Game"}, {"en", "Quit Game"}}) {
        SCOPED_TRACE(c.language);
        GameFixture f(lang(c.language));
        // Declared after the fixture, so it is destroyed first, while the world it refers to is
        // still alive. Every test here relies on this order.
        engine::WorldScope running{f.world()};
        f.startIn("push");
        EXPECT_EQ(LocalizationLanguage::Instance()->GetText("exit_title"), c.exitTitle);
    }
}

TEST(PublisherText, LabelsAreFilledOnceAndBlankOrUnknownKeysKeepTheLayoutText) {
    GameFixture f(lang("en"));
    engine::WorldScope running{f.world()};
    f.startIn("push");
    engine::ScopedLogSilencer quiet;
    // Emptied first, so the check at the end can only match an error logged by this test.
    engine::Log::clear();
    auto& both = f.world().createObject("both");
    both.addComponent<engine::Text>().text = "layout";
    both.addComponent<engine::TextMesh>().text = "layout";
    // One component must fill both kinds of label on its object, the Text and the TextMesh.
    both.addComponent<MonoLanguage>("exit_exit");
    auto& blank = f.world().createObject("blank");
    blank.addComponent<engine::Text>().text = "layout";
    // The key is two spaces, not an empty string, so a check for emptiness alone would not keep
    // the layout text here.
    blank.addComponent<MonoLanguage>("  ");
    auto& unknown = f.world().createObject("unknown");
    unknown.addComponent<engine::Text>().text = "layout";
    unknown.addComponent<MonoLanguage>("no_such_key");
    f.step(1);
    EXPECT_EQ(both.getComponents<engine::Text>()[0]->text, "Quit");
    EXPECT_EQ(both.getComponent<engine::TextMesh>()->text, "Quit");
    EXPECT_EQ(blank.getComponent<engine::Text>()->text, "layout");
    EXPECT_EQ(unknown.getComponent<engine::Text>()->text, "layout");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "检查res本地文件是否包含:no_such_key"));
}

TEST(PublisherText, CompositeFormat) {
    using L = LocalizationLanguage;
    // Arguments are picked by index, not by order of appearance: "{1}-{0}" with a, b gives "b-a".
    // Doubled braces turn into literal ones and are not substituted again, so "{{0}} {0}" with x
    // gives "{0} x". An index past the arguments, such as {2} with one argument, stays in the text
    // as it is.
    EXPECT_EQ(L::format("恭喜获得{0}金币！", {"30"}), "恭喜获得30金币！");
    EXPECT_EQ(L::format("{1}-{0}", {"a", "b"}), "b-a");
    EXPECT_EQ(L::format("{{0}} {0}", {"x"}), "{0} x");
    EXPECT_EQ(L::format("{2}", {"x"}), "{2}");
}

TEST(PublisherSounds, BgmFlagDrivesTheGlobalPauseAndMissingKindsAreLogged) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.startIn("push");
    // The stored flag is inverted: 1 means the music is off. It is written before the registry
    // exists, so the registry has to pick it up by itself and pause the audio.
    f.prefs().setInt("BGM", 1);
    auto& o = f.world().createObject("registry");
    auto& item = f.world().createObject("click", &o.transform());
    item.addComponent<engine::AudioSource>();
    item.addComponent<DAVAVUD::AudioItem>().M_audioType = DAVAVUD::AudioType::CLICK_BTN;
    auto& registry = o.addComponent<DAVAVUD::AudioManager>();
    registry.m_audioSource.push_back(engine::handleOf(item.getComponent<DAVAVUD::AudioItem>()));
    f.step(1);
    EXPECT_EQ(DAVAVUD::AudioManager::Instance(), &registry);
    EXPECT_TRUE(f.world().audio().paused());

    // SetAudio toggles the flag. Two calls bring the click sound back to 0, and as the read's
    // default is -1, a 0 proves that the value was really stored.
    DAVAVUD::AudioSave::SetAudio(DAVAVUD::AudioType::CLICK_BTN);
    DAVAVUD::AudioSave::SetAudio(DAVAVUD::AudioType::CLICK_BTN);
    EXPECT_EQ(f.prefs().getInt("CLICK_BTN", -1), 0);
    // Switching the click sound must leave the global pause alone; only the BGM flag drives it.
    EXPECT_TRUE(f.world().audio().paused());
    // Toggles BGM from 1 to 0, which lifts the pause and makes GetAudio report the music as on.
    DAVAVUD::AudioSave::SetAudio(DAVAVUD::AudioType::BGM);
    EXPECT_FALSE(f.world().audio().paused());
    EXPECT_TRUE(DAVAVUD::AudioSave::GetAudio(DAVAVUD::AudioType::BGM));

    engine::ScopedLogSilencer quiet;
    engine::Log::clear();
    // The registry holds just the CLICK_BTN item, so looking up GAME_DANCE finds nothing and must
    // log an error that names the kind.
    f.world().createObject("dance").addComponent<MonoAudio>().m_audioType = DAVAVUD::AudioType::GAME_DANCE;
    f.step(1);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "列表没有GAME_DANCE音效"));
}

TEST(DebugSwitches, TenQuickTapsOpenTheSdkDebugDialogOnce) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.startIn("push");
    auto& o = f.world().createObject("taps");
    f.world().keepAcrossLoads(o);  // the welcome scene moves on to the main scene meanwhile
    auto& button = o.addComponent<engine::Button>();
    auto& taps = o.addComponent<DAVAVUD::MultiTap5Button>();
    int ordinary = 0;
    taps.onClick.add([&] { ++ordinary; });
    // Taps come 1.5 s apart, so the tenth falls 13.5 s after the first. The run still counts,
    // because the limit applies to the gap between two taps and not to the whole series.
    for (int i = 0; i < 9; ++i) {
        button.click();
        f.advance(1.5);
    }
    // Nine taps must not reach the component's own onClick. The tenth fires it together with the
    // SDK dialog and sets the count back to 0.
    EXPECT_EQ(ordinary, 0);
    button.click();
    EXPECT_EQ(ordinary, 1);
    EXPECT_EQ(sdkCalls(f, "showYXDebugDialog"), 1);
    EXPECT_EQ(taps.tapCount(), 0);

    // A pause of more than 2 s before the tenth tap counts that tap as the first.
    for (int i = 0; i < 9; ++i) {
        button.click();
        f.advance(0.5);
    }
    // The loop has already let 0.5 s pass after the ninth tap, so the gap becomes 3 s. The count
    // restarts at 1 and onClick stays at its single earlier call.
    f.advance(2.5);
    button.click();
    EXPECT_EQ(taps.tapCount(), 1);
    EXPECT_EQ(ordinary, 1);
}

TEST(DebugSwitches, DebugMenuRevealsTheButtonAndItsPanelSwitchesTheVideoFlag) {
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu);
        GameFixture f(lang("en", {{"activity.debugMenu", menu}}));
        engine::WorldScope running{f.world()};
        f.boot();
        auto* home = f.find<HomePanel>();
        ASSERT_NE(home, nullptr);
        engine::Button* debugButton = home->b_Debug.get();
        ASSERT_NE(debugButton, nullptr);
        EXPECT_EQ(debugButton->object().activeSelf(), menu);
        // The true argument brings in inactive objects too; with the menu off, the one DebugActive
        // is found although its object is switched off.
        auto actives = f.world().findAll<DebugActive>(true);
        ASSERT_EQ(actives.size(), 1u);
        EXPECT_EQ(actives[0]->object().activeSelf(), menu);
        // With the menu off the button is hidden, so the panel is opened only in the second round.
        if (!menu) continue;

        debugButton->click();
        auto* panel = DAVAVUD::KelUIManager::Inst()->Panel<DebugPanel>();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isEnable());
        EXPECT_FALSE(panel->adToggle->isOn());
        // The click goes to the button on the "ad" object, as a player's would. Its effect must
        // show in both CallActivity queries and in the stored DEBUGVIDEO value.
        panel->object().findDescendant("ad")->getComponent<engine::Button>()->click();
        EXPECT_TRUE(DAVAVUD::CallActivity::AdVideo());
        EXPECT_EQ(f.prefs().getInt("DEBUGVIDEO", 0), 1);
        EXPECT_TRUE(DAVAVUD::CallActivity::IsAdDebug());
    }
}

TEST(GuidePanel, TitleFromTheConfigAndTheMaskLeavesTheGuideBright) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    GuideData::Reset();
    EXPECT_FALSE(GuideData::GetGuideData().at(GuideType::LEVEL_FOUR).empty());
    auto* manager = DAVAVUD::KelUIManager::Inst();
    // The panel's argument travels in a std::any, which can only be read back as the exact type
    // put in, so it must be a GuideType and not a plain number.
    manager->Show<GuidePanel>(std::any(GuideType::LEVEL_FOUR));
    auto* guide = manager->Panel<GuidePanel>();
    EXPECT_EQ(guide->titleText->text, GuideData::GetGuideData().at(GuideType::LEVEL_FOUR));
    f.step(1);
    TutorialMask* mask = TutorialMask::Instance();
    ASSERT_TRUE(mask->visible());
    ASSERT_EQ(mask->holes().size(), 2u);
    engine::Rect hole = guide->Guide->rect();
    // The middle of the guided rectangle is tested rather than its edge, so small differences at
    // the border between hole and band do not matter.
    engine::Vec2 inside{hole.x + hole.w / 2, hole.y + hole.h / 2};
    // No dark band covers the guided rectangle's middle; some band covers the screen's corner.
    bool coveredInside = false, coveredCorner = false;
    // The mask's children are the dark bands, and a spot is bright when no active band lies over
    // it. Inactive ones are skipped because they draw nothing, and |= keeps a hit from an earlier
    // band.
    for (auto* child : mask->transform().children()) {
        if (!child->object().activeSelf()) continue;
        engine::Rect r = child->object().getComponent<engine::UIRect>()->rect();
        coveredInside |= r.contains(inside);
        coveredCorner |= r.contains({2, 2});
    }
    EXPECT_FALSE(coveredInside);
    EXPECT_TRUE(coveredCorner);
    // Hiding the panel must take the mask away as well, or the screen would stay dark without a
    // guide.
    manager->Hide<GuidePanel>();
    EXPECT_FALSE(mask->visible());
}
