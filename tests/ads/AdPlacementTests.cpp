// The placement entry point: readiness cache, debug and review switches, rewarded outcomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "platform/StandIns.h"
#include "shell/AdManager.h"
#include "shell/CallActivity.h"
#include "shell/kel/ADManager.h"
#include "support/GameFixture.h"

namespace {

using DAVAVUD::AdManager;
using DAVAVUD::ADNAME;

// Builds the options shared by these tests: those of adCapOff, then the test's own settings, then
// activity logging switched on.
FixtureOptions withSettings(std::vector<std::pair<std::string, nlohmann::json>> settings) {
    FixtureOptions o = adCapOff();
    o.settings.insert(o.settings.end(), settings.begin(), settings.end());
    o.settings.push_back({"activity.logEnable", true});
    return o;
}

// Picks the three ad methods out of the recorded SDK calls, in their order. The result is a copy,
// so a test must fetch it again to see later calls.
std::vector<platform::SdkCall> adCalls(GameFixture& f) {
    std::vector<platform::SdkCall> out;
    for (const auto& c : f.app().standIns()->sdk().calls())
        if (c.method == "openAd" || c.method == "closeAd" || c.method == "isAdReady") out.push_back(c);
    return out;
}

// Gives an empty string when there is no argument or the first one is not text, so count() simply
// does not match such a call.
std::string arg0(const platform::SdkCall& c) {
    auto* s = c.args.empty() ? nullptr : std::get_if<std::string>(&c.args[0]);
    return s ? *s : std::string();
}

int count(GameFixture& f, const std::string& method, const std::string& placement) {
    auto calls = adCalls(f);
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const platform::SdkCall& c) {
        return c.method == method && arg0(c) == placement;
    }));
}

}  // namespace

TEST(AdPlacements, DebugSwitchesShowNothingAndCountVideosAsWatched) {
    // Review mode alone, and the debug menu with its video switch, both count as debug.
    for (auto settings : std::vector<std::vector<std::pair<std::string, nlohmann::json>>>{
             {{"activity.reviewMode", true}}, {{"activity.debugMenu", true}}}) {
        // Each case gets its own fixture, so no cached readiness or switch carries over from the
        // one before.
        GameFixture f(withSettings(settings));
        engine::WorldScope running{f.world()};
        f.startIn("push");
        // Review mode needs no further switch; the debug menu case also turns the video switch on,
        // once the game has started.
        if (!settings[0].first.ends_with("reviewMode")) DAVAVUD::CallActivity::SetAdVideo(true);
        // Starting the game may already have made ad calls, so only those added after this point
        // are checked.
        auto before = adCalls(f).size();
        AdManager& ads = AdManager::Instance();
        ads.OpenAd(ADNAME::level_win);
        std::optional<bool> watched;
        ads.OpenAd(ADNAME::game_win, [&](bool ok) { watched = ok; });
        // The callback has run inside OpenAd: no frame is stepped between the call and this check.
        EXPECT_EQ(watched, std::optional<bool>(true));
        // Ready without asking the SDK: the call count below leaves no room for an isAdReady call.
        EXPECT_TRUE(ads.IsAdReady(ADNAME::level_fail));
        EXPECT_TRUE(ads.cached("level_fail"));
        auto calls = adCalls(f);
        // Only the native slot's close reaches the SDK.
        ASSERT_EQ(calls.size() - before, 1u);
        EXPECT_EQ(calls.back().method, "closeAd");
        EXPECT_EQ(arg0(calls.back()), "load_msg");
    }
}

TEST(AdPlacements, ReadinessIsCachedOnceTheSdkSaidYes) {
    GameFixture f(withSettings({{"ads.ready.game_win", false}}));
    engine::WorldScope running{f.world()};
    f.startIn("push");
    // Clears what startup logged, so the line looked for below comes from the next readiness
    // check.
    engine::Log::clear();
    AdManager& ads = AdManager::Instance();
    EXPECT_FALSE(ads.IsAdReady(ADNAME::game_win));
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Debug, "RyTanduLog准备广告：game_win---广告状态：False"));
    // A "no" is not cached, which is why the next call can see the changed setting.
    EXPECT_FALSE(ads.cached("game_win"));

    f.world().settings().set("ads.ready.game_win", true);
    EXPECT_TRUE(ads.IsAdReady(ADNAME::game_win));
    // The SDK would now answer no, so a true result with an unchanged call count can only come
    // from the cache.
    f.world().settings().set("ads.ready.game_win", false);
    int asked = count(f, "isAdReady", "game_win");
    EXPECT_TRUE(ads.IsAdReady(ADNAME::game_win));
    EXPECT_EQ(count(f, "isAdReady", "game_win"), asked);  // answered from the cache
}

TEST(AdPlacements, RewardedOpenClosesTheNativeSlotFirstAndReportsTheOutcome) {
    for (auto [outcome, expected] :
         std::vector<std::pair<std::string, bool>>{{"success", true}, {"failed", false}}) {
        SCOPED_TRACE(outcome);
        GameFixture f(withSettings({{"ads.outcome.game_win", outcome}}));
        engine::WorldScope running{f.world()};
        f.startIn("push");
        std::optional<bool> watched;
        AdManager::Instance().OpenAd(ADNAME::game_win, [&](bool ok) { watched = ok; });
        auto calls = adCalls(f);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().method, "closeAd");
        EXPECT_EQ(arg0(calls.front()), "load_msg");
        EXPECT_EQ(count(f, "openAd", "game_win"), 1);
        // Opening alone reports nothing; the outcome comes after the ad is closed. The optional
        // tells "not called yet" apart from "called with false".
        EXPECT_FALSE(watched.has_value());
        f.app().standIns()->sdk().closeShownAd();
        // The callback may take some frames after the close, so the test runs on until it arrives
        // or the limit of 30 is reached.
        f.runUntil([&] { return watched.has_value(); }, 30);
        EXPECT_EQ(watched, std::optional<bool>(expected));
    }
}

TEST(AdPlacements, NotReadyRewardedCallsBackFalseAtOnce) {
    GameFixture f(withSettings({{"ads.ready.game_win", false}}));
    engine::WorldScope running{f.world()};
    f.startIn("push");
    std::optional<bool> watched;
    AdManager::Instance().OpenAd(ADNAME::game_win, [&](bool ok) { watched = ok; });
    // False arrives without a frame being stepped, so a caller waiting for the outcome is not left
    // hanging when no video can open.
    EXPECT_EQ(watched, std::optional<bool>(false));
    EXPECT_EQ(count(f, "openAd", "game_win"), 0);
}

TEST(AdPlacements, BannerGoesWithoutCallbackInterstitialsWithOne) {
    GameFixture f(adCapOff());
    engine::WorldScope running{f.world()};
    f.startIn("push");
    AdManager& ads = AdManager::Instance();
    ads.OpenAd(ADNAME::banner);
    ads.OpenAd(ADNAME::level_fail);
    EXPECT_EQ(count(f, "openAd", "banner"), 1);
    EXPECT_EQ(count(f, "openAd", "level_fail"), 1);
    Kel::ADManager* sdk = Kel::ADManager::Instance();
    ASSERT_NE(sdk, nullptr);
    // The count comes first so that operator[] does not add an entry for a placement that has
    // none. A banner leaves no callback behind, while the interstitial's stays registered under
    // its placement name.
    EXPECT_FALSE(sdk->callFunDt.count("banner") && !sdk->callFunDt["banner"].empty());
    EXPECT_TRUE(sdk->callFunDt.count("level_fail") && !sdk->callFunDt["level_fail"].empty());
}
