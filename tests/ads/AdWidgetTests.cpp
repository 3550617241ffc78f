// The native-ad and promotion slots, the video icon switch, the watch-a-video button, and the
// remote ad configuration.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AutoPlaqueManager.h"
#include "ads/GetWebManager.h"
#include "ads/IsAdVideoImage.h"
#include "ads/IsAdVidieoManager.h"
#include "ads/IsReadyVideo.h"
#include "ads/OpenIsHT.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "platform/StandIns.h"
#include "shell/YuansHTPanel.h"
#include "support/GameFixture.h"

namespace {

// Counts the recorded calls of a method for one placement. Arguments before the first text one are
// skipped, and a call without text counts for no placement.
int count(GameFixture& f, const std::string& method, const std::string& placement) {
    const auto& calls = f.app().standIns()->sdk().calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const platform::SdkCall& c) {
        if (c.method != method) return false;
        // The placement is the first text argument.
        for (const auto& a : c.args)
            if (auto* s = std::get_if<std::string>(&a)) return *s == placement;
        return false;
    }));
}

// Builds a panel with its four Yuans and two Ht rects filled in, as the tests need them. The
// caller must have started the game first, since the objects go into its current world.
YuansHTPanel& widgetPanel(GameFixture& f) {
    engine::Object& root = f.world().createObject("widgets");
    root.addComponent<engine::UIRect>().setStretch();
    auto& panel = root.addComponent<YuansHTPanel>();
    for (size_t i = 0; i < 4; ++i) {
        auto& r = f.world().createObject("slot", &root.transform()).addComponent<engine::UIRect>();
        r.setFixed({0, 0}, {270, 800}, {400, 200});
        panel.Yuans[i] = engine::handleOf(&r);
    }
    for (size_t i = 0; i < 2; ++i) {
        auto& r = f.world().createObject("ht", &root.transform()).addComponent<engine::UIRect>();
        r.setFixed({0, 0}, {460, 330}, {128, 128});
        panel.Ht[i] = engine::handleOf(&r);
    }
    return panel;
}

}  // namespace

TEST(NativeSlot, RepeatedOpensAndClosesReachTheSdkOnce) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.startIn("push");
    YuansHTPanel& panel = widgetPanel(f);
    ASSERT_EQ(YuansHTPanel::Instance(), &panel);
    panel.SetYuans(true, YUANSTYPE::DOWN);
    // The panel remembers that the slot is open, so the repeat sends nothing; the second close
    // below is dropped in the same way.
    panel.SetYuans(true, YUANSTYPE::DOWN);
    panel.SetYuans(false, YUANSTYPE::DOWN);
    panel.SetYuans(false, YUANSTYPE::DOWN);
    EXPECT_EQ(count(f, "openYsAd", "load_msg"), 1);
    EXPECT_EQ(count(f, "closeAd", "load_msg"), 1);
}

TEST(PromotionSlot, HideRequestsAreCounted) {
    GameFixture f(adCapOff());
    engine::WorldScope running{f.world()};
    f.startIn("push");
    YuansHTPanel& panel = widgetPanel(f);
    struct Step {
        bool value;
        int number;
        bool open;
    };
    // From the initial 1: hide (2, closed), release (1, closed), release (0, open), release at 0 (0, open).
    int closes = 0;
    // htNumber counts requests to hide, and the slot is open only at 0. A release at 0 stays at 0,
    // so a surplus release cannot cancel out a later hide.
    for (auto s : std::vector<Step>{{false, 2, false}, {true, 1, false}, {true, 0, true}, {true, 0, true}}) {
        panel.HTState(s.value);
        EXPECT_EQ(panel.htNumber, s.number);
        EXPECT_EQ(panel.HTState(), s.open);
        // Each step that leaves the slot closed sends one more close, even the release from 2 to
        // 1, so two closes are expected in all.
        if (!s.open) ++closes;
        EXPECT_EQ(count(f, "closeAd", "mini_video"), closes);
    }
    // The open waits in the SDK layer until an ad is there; the stand-in has one at once.
    f.step(5);
    // Two steps above ask for an open, so this checks for at least one call rather than an exact
    // number.
    EXPECT_GE(count(f, "openYsAd", "mini_video"), 1);
}

TEST(PromotionSlot, OpenIsHtDisabledEarlyOpensNothing) {
    GameFixture f(adCapOff());
    engine::WorldScope running{f.world()};
    f.startIn("push");
    engine::Object& o = f.world().createObject("ht");
    f.world().keepAcrossLoads(o);  // the welcome scene moves on to the main scene meanwhile
    o.addComponent<engine::UIRect>().setFixed({0, 0}, {100, 100}, {128, 128});
    o.addComponent<OpenIsHT>();
    f.advance(1.0);
    // The open follows a while after the component is enabled. Switching the object off after 1 s
    // must drop the pending open, so even 2 s later none has been sent, only a single close.
    o.setActive(false);
    f.advance(2.0);
    EXPECT_EQ(count(f, "openYsAd", "mini_video"), 0);
    EXPECT_EQ(count(f, "closeAd", "mini_video"), 1);

    // Enabling it again starts the wait afresh, and this time the open goes through.
    o.setActive(true);
    f.advance(2.0);
    EXPECT_EQ(count(f, "openYsAd", "mini_video"), 1);
}

TEST(VideoIcon, SwitchValues) {
    struct Case {
        const char* value;
        bool shown;
    };
    // Only "1" turns the icon on; words such as "true" and "yes" count as off.
    for (auto c : std::vector<Case>{{"1", true}, {"0", false}, {"true", false}, {"yes", false}}) {
        SCOPED_TRACE(c.value);
        FixtureOptions o;
        // The switch is part of the fixture's options, so it is in place before the manager first
        // asks for it.
        o.settings = {{"sdk.customSwitches", {{"vlogo", c.value}}}};
        GameFixture f(o);
        engine::WorldScope running{f.world()};
        f.startIn("push");
        f.world().createObject("IsAdVidieoManager").addComponent<IsAdVidieoManager>();
        engine::Object& icon = f.world().createObject("icon");
        icon.addComponent<IsAdVideoImage>();
        f.step(3);
        EXPECT_EQ(IsAdVidieoManager::Instance()->isSwitch, c.shown);
        EXPECT_EQ(icon.activeSelf(), c.shown);
    }
}

TEST(VideoIcon, BlankSwitchKeepsAskingEveryTwoSeconds) {
    FixtureOptions o;
    o.settings = {{"sdk.customSwitches", {{"vlogo", " "}}}};
    GameFixture f(o);
    engine::WorldScope running{f.world()};
    f.startIn("push");
    f.world().createObject("IsAdVidieoManager").addComponent<IsAdVidieoManager>();
    f.step(2);
    // The first request falls within these two steps; the later check counts from here.
    int first = count(f, "getCustomSwitch", "vlogo");
    EXPECT_GE(first, 1);
    // 4.5 s hold two of the 2 s waits, at 2 s and 4 s, and end well before a third at 6 s.
    f.advance(4.5);
    EXPECT_EQ(count(f, "getCustomSwitch", "vlogo"), first + 2);
    // With no usable answer the switch reads as on.
    EXPECT_TRUE(IsAdVidieoManager::Instance()->isSwitch);
}

TEST(WatchVideoButton, HiddenUntilReadyThenShownByTheSwitchAndRewardsOnlyWatchedVideos) {
    FixtureOptions o;
    o.settings = {{"ads.ready.game_win", false}, {"ads.outcome.game_win", "failed"}};
    GameFixture f(o);
    engine::WorldScope running{f.world()};
    f.startIn("push");
    engine::Object& b = f.world().createObject("video");
    // Kept across scene loads, because the game can move on to its main scene while the test
    // advances time.
    f.world().keepAcrossLoads(b);
    b.addComponent<engine::UIRect>().setFixed({0, 0}, {100, 100}, {80, 80});
    // Neither hidden (0) nor full size (1), so both scales checked below must have been set by
    // IsReadyVideo.
    b.transform().localScale = {0.8f, 0.8f, 1};
    auto& button = b.addComponent<engine::Button>();
    auto& video = b.addComponent<IsReadyVideo>();
    int rewards = 0;
    std::vector<bool> outcomes;
    // The two hooks differ: callBack hears every outcome, while handler runs only for a video
    // watched through.
    video.handler.push_back([&] { ++rewards; });
    video.callBack = [&](bool ok) { outcomes.push_back(ok); };
    f.step(1);
    EXPECT_FALSE(video.isAdReady);
    // Hidden by a zero scale, not by deactivating the object, so its component goes on updating
    // and can show it later.
    EXPECT_EQ(b.transform().localScale, (engine::Vec3{0, 0, 0}));

    // No per-placement switch stored: shown at full size although not ready.
    f.advance(2.1);
    EXPECT_EQ(b.transform().localScale, (engine::Vec3{1, 1, 1}));
    button.click();
    // With no ad ready, the click reports false at once, without a frame or an ad to close.
    EXPECT_EQ(outcomes, std::vector<bool>{false});

    f.world().settings().set("ads.ready.game_win", true);
    f.advance(2.1);
    EXPECT_TRUE(video.isAdReady);
    button.click();
    f.app().standIns()->sdk().closeShownAd();
    f.runUntil([&] { return outcomes.size() == 2; }, 30);
    // The first false is the click with no ad ready, the second a video that opened but failed.
    // Neither gives a reward.
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_EQ(rewards, 0);

    // Only the outcome changes here, so the reward below comes from the video having been watched.
    f.world().settings().set("ads.outcome.game_win", "success");
    button.click();
    f.app().standIns()->sdk().closeShownAd();
    f.runUntil([&] { return outcomes.size() == 3; }, 30);
    EXPECT_EQ(outcomes.back(), true);
    EXPECT_EQ(rewards, 1);
}

TEST(RemoteConfig, IntervalFromJg) {
    struct Case {
        const char* jg;
        const char* result;
        int interval;
    };
    // The interval is taken from jg only when the fetch result is "0" and the text is a number.
    // Empty text, "abc" and the failed fetch with a valid "90" all leave it at 40.
    for (auto c : std::vector<Case>{{"90", "0", 90}, {"", "0", 40}, {"abc", "0", 40}, {"90", "1", 40}}) {
        SCOPED_TRACE(std::string(c.jg) + "/" + c.result);
        FixtureOptions o;
        o.settings = {{"sdk.config", {{"jg", c.jg}}}, {"sdk.configResult", c.result}};
        GameFixture f(o);
        engine::WorldScope running{f.world()};
        f.startIn("push");
        engine::Log::clear();
        f.world().createObject("GetWebManager").addComponent<GetWebManager>();
        f.step(3);
        auto* plaque = DAVAVUD::AutoPlaqueManager::Instance();
        ASSERT_NE(plaque, nullptr);
        EXPECT_EQ(plaque->IsPlaqueTime, c.interval);
        if (std::string(c.result) != "0") {
            EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "Fectched...resultFalse"));
        }
    }
    // The whole text must be a number that fits 32 bits: "12x" has a trailing letter, and
    // 99999999999 is above the largest value, 2147483647.
    EXPECT_EQ(parseInt32("-12"), std::optional<int32_t>(-12));
    EXPECT_EQ(parseInt32("12x"), std::nullopt);
    EXPECT_EQ(parseInt32("99999999999"), std::nullopt);
}

TEST(AutoPlaque, IntervalCountsRealTimeEvenWhenTheGameIsPaused) {
    GameFixture f(adCapOff());
    engine::WorldScope running{f.world()};
    f.boot();
    auto* plaque = DAVAVUD::AutoPlaqueManager::Instance();
    // Shortened so that the 3.5 s below hold exactly one interval; a second would end at 6 s.
    plaque->IsPlaqueTime = 3;
    plaque->IsPlaque = true;
    plaque->startRoutine(plaque->SetAutoPlaque());
    // With the time scale at 0 scaled time stands still, so a wait counted in game time would
    // never end.
    f.world().setTimeScale(0);
    // Booting may already have opened this placement, so the check compares against the count so
    // far.
    int before = count(f, "openAd", "level_win");
    f.advance(3.5);
    EXPECT_EQ(count(f, "openAd", "level_win"), before + 1);
}
