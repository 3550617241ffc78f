// The publisher's switches read from the activity, the highlighted log and the cached preferences.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "shell/CallActivity.h"
#include "shell/GameLog.h"
#include "shell/KelPrefs.h"
#include "shell/KelTestBridge.h"

using DAVAVUD::CallActivity;

namespace {

// Members are built in declaration order, so kw already holds a world when running dereferences
// it. Each test gets a fresh fixture and therefore its own bridge answers and preferences.
class SwitchesTest : public ::testing::Test {
protected:
    // Clearing the log here keeps lines written by an earlier test from satisfying or breaking a
    // logContains check.
    void SetUp() override { engine::Log::clear(); }
    engine::ScopedLogSilencer quiet;
    KelWorld kw;
    engine::WorldScope running{*kw.world};
};

}  // namespace

TEST_F(SwitchesTest, AdDebugIsDebugMenuWithVideoSwitchOrElseReviewMode) {
    struct Case {
        bool debugMenu, adVideo, review;
        bool expected;
        bool asksReview;
    };
    // The table covers all eight combinations. The result is (menu and video) or review, and
    // review is asked only when the first half is false: menu 1, video 1, review 0 gives true with
    // no IsPingCe call, while menu 1, video 0, review 1 gives true after one call.
    const std::vector<Case> cases = {
        {false, false, false, false, true}, {false, true, false, false, true},
        {false, false, true, true, true},   {false, true, true, true, true},
        {true, true, false, true, false},   {true, true, true, true, false},
        {true, false, false, false, true},  {true, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "menu " << c.debugMenu << " video " << c.adVideo << " review " << c.review);
        // The counts below are per case, so calls recorded by the previous case must go first.
        kw.bridge.calls.clear();
        kw.bridge.answers["ISDEBGMENU"] = c.debugMenu;
        kw.bridge.answers["IsPingCe"] = c.review;
        CallActivity::SetAdVideo(c.adVideo);
        // The default of -1 tells a stored 0 apart from a key that was never written.
        EXPECT_EQ(kw.prefs->getInt("DEBUGVIDEO", -1), c.adVideo ? 1 : 0);
        EXPECT_EQ(CallActivity::IsAdDebug(), c.expected);
        EXPECT_EQ(kw.bridge.count("IsPingCe"), c.asksReview ? 1 : 0);
        for (const auto& call : kw.bridge.calls) EXPECT_EQ(call.target, "activity");
    }
}

TEST_F(SwitchesTest, SwitchesAreAskedAgainOnEveryReadAndReadFalseWithoutAnActivity) {
    kw.bridge.answers["GETDRIVINGAD"] = true;
    kw.bridge.answers["ISDEBGMENU"] = true;
    EXPECT_TRUE(CallActivity::GetOppoAd());
    EXPECT_TRUE(CallActivity::DebugMenu());
    kw.bridge.answers["ISDEBGMENU"] = false;
    EXPECT_FALSE(CallActivity::DebugMenu());
    // Two DebugMenu reads make two bridge calls, which shows that the changed answer came from
    // asking again.
    EXPECT_EQ(kw.bridge.count("ISDEBGMENU"), 2);

    kw.world.reset();
    KelWorld none;
    engine::WorldScope runningNone{*none.world};
    // The answers below are set to true, so the false and empty results can come only from the
    // missing activity. The empty call list shows that the bridge is not even asked.
    none.bridge.activity = false;
    none.bridge.answers["ISDEBGMENU"] = true;
    none.bridge.answers["GetEmailVivo"] = true;
    EXPECT_FALSE(CallActivity::DebugMenu());
    EXPECT_FALSE(CallActivity::IsPingCe());
    EXPECT_EQ(CallActivity::GetEmial(), "");
    EXPECT_TRUE(none.bridge.calls.empty());
}

TEST_F(SwitchesTest, ContactLinePrefersTheEmailLine) {
    struct Case {
        bool vivo, oppo;
        std::string expected;
    };
    // With both switches on, the email line wins and GetEmailOppo is never asked. With both off,
    // the line is empty, without a label.
    const std::vector<Case> cases = {
        {true, true, "客服邮箱:help@example.org"},
        {true, false, "客服邮箱:help@example.org"},
        {false, true, "反馈QQ:777"},
        {false, false, ""},
    };
    for (const auto& c : cases) {
        kw.bridge.calls.clear();
        kw.bridge.answers["GetEmailVivo"] = c.vivo;
        kw.bridge.answers["GetEmailOppo"] = c.oppo;
        // The scripted answer is the same whatever key is requested, so the argument checks below
        // are what prove that Email or QQ was asked for. They read the last recorded call, so the
        // config lookup has to come last.
        kw.bridge.answers["getConfigFenloValue"] = std::string(c.vivo ? "help@example.org" : "777");
        EXPECT_EQ(CallActivity::GetEmial(), c.expected);
        if (c.vivo) {
            EXPECT_EQ(kw.bridge.count("GetEmailOppo"), 0);
            EXPECT_EQ(std::get<std::string>(kw.bridge.calls.back().args.at(0)), "Email");
        } else if (c.oppo) {
            EXPECT_EQ(std::get<std::string>(kw.bridge.calls.back().args.at(0)), "QQ");
        }
    }
}

TEST_F(SwitchesTest, GameLogWritesHighlightedLinesOnlyWhenLoggingIsOn) {
    kw.bridge.answers["LOGENABLE"] = false;
    GameLog::Log("quiet line");
    EXPECT_FALSE(engine::logContains(engine::LogLevel::Debug, "quiet line"));
    kw.bridge.answers["LOGENABLE"] = true;
    EXPECT_TRUE(GameLog::LogEnable());
    GameLog::Log("loud line");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "<color=yellow>loud line</color>"));
}

TEST_F(SwitchesTest, KelPrefsKeepsTheFirstReadAndWritesThrough) {
    // The key is absent, so the default 7 is returned and cached too. The later read therefore
    // gives 7, neither the stored 9 nor its own default 0.
    EXPECT_EQ(KelPrefs::GetInt("k", 7), 7);
    kw.prefs->setInt("k", 9);
    EXPECT_EQ(KelPrefs::GetInt("k", 0), 7) << "the cache is never invalidated";

    // A write has to reach both the store and the cache; otherwise one of the two reads below
    // would miss it.
    KelPrefs::SetInt("RequestPermission", 1);
    EXPECT_EQ(kw.prefs->getInt("RequestPermission", 0), 1);
    EXPECT_EQ(KelPrefs::GetInt("RequestPermission", 0), 1);

    kw.prefs->setString("s", "stored");
    EXPECT_EQ(KelPrefs::GetStr("s", "x"), "stored");
    kw.prefs->setString("s", "changed");
    EXPECT_EQ(KelPrefs::GetStr("s", "x"), "stored");
    KelPrefs::SetStr("s", "mine");
    EXPECT_EQ(KelPrefs::GetStr("s", "x"), "mine");
    EXPECT_EQ(kw.prefs->getString("s"), "mine");

    // A new run of the game starts with an empty cache.
    kw.world.reset();
    KelWorld next;
    engine::WorldScope runningNext{*next.world};
    next.prefs->setInt("k", 3);
    // The 7 cached under the same key in the earlier world would show here if the cache outlived
    // its world.
    EXPECT_EQ(KelPrefs::GetInt("k", 0), 3);
}

TEST(SwitchesDurability, SetIntFlushesAtOnceAndSetStrLeavesItToTheNextFlush) {
    // A store that counts its flushes.
    class CountingPrefs : public engine::Prefs {
    public:
        std::unique_ptr<engine::Prefs> inner = engine::makeMemoryPrefs();
        int saves = 0;
        int32_t getInt(std::string_view k, int32_t d) const override { return inner->getInt(k, d); }
        std::string getString(std::string_view k, std::string_view d) const override {
            return inner->getString(k, d);
        }
        bool hasKey(std::string_view k) const override { return inner->hasKey(k); }
        void setInt(std::string_view k, int32_t v) override { inner->setInt(k, v); }
        void setString(std::string_view k, std::string_view v) override { inner->setString(k, v); }
        // The comma expression counts the flush and reports success; the inner store's save is not
        // called.
        bool save() override { return ++saves, true; }
        std::vector<std::pair<std::string, engine::PrefValue>> entries() const override {
            return inner->entries();
        }
    };
    engine::ScopedLogSilencer quiet;
    ScriptedBridge bridge;
    CountingPrefs store;
    engine::WorldServices s;
    // The services take plain addresses, so store and bridge are declared before the world and
    // outlive it.
    s.prefs = &store;
    s.bridge = &bridge;
    engine::World world(s);
    engine::WorldScope running(world);
    // The string goes first: its zero count would mean nothing after SetInt had already flushed.
    KelPrefs::SetStr("a", "b");
    EXPECT_EQ(store.saves, 0);
    KelPrefs::SetInt("c", 1);
    EXPECT_EQ(store.saves, 1);
}
