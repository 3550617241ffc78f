// Launch through the loading screen, the boot decision and the publisher shell's creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/TypeName.h"
#include "engine/World.h"
#include "shell/AsyncTask.h"
#include "shell/FirstSceneManager.h"
#include "shell/KelUIManager.h"
#include "shell/LoadingScene.h"
#include "shell/LoadingUIPanel.h"
#include "shell/MonoSingleton.h"
#include "shell/YuansHTPanel.h"
#include "support/GameFixture.h"

namespace {

std::string activeScene(GameFixture& f) {
    return f.world().activeScene().name;
}

// Steps until "default" is active, noting every active scene seen on the way.
std::vector<std::string> scenesUntilDefault(GameFixture& f) {
    // A scene lasts many frames but is noted once, since a name is added only when it differs from
    // the last one. The run also ends at the limit of 600 without reaching "default", so callers
    // have to check the last entry themselves.
    std::vector<std::string> seen;
    f.app().start();
    f.runUntil(
        [&] {
            std::string now = activeScene(f);
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            return now == "default";
        },
        600);
    return seen;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(BootDecision, FirstLaunchOfAVersionGoesThroughPushAndIsRemembered) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    // The key ends in the game's version, so every new version counts as a first launch. A version
    // change makes the literal keys in these tests outdated.
    EXPECT_EQ(FirstSceneManager::bootKey(), "INIT_BOOT_SAVE_KEY1.4");
    // An earlier version's key does not count for this one.
    f.prefs().setInt("INIT_BOOT_SAVE_KEY1.3", 1);
    auto seen = scenesUntilDefault(f);
    EXPECT_TRUE(contains(seen, "Loading"));
    EXPECT_TRUE(contains(seen, "push"));
    ASSERT_EQ(seen.back(), "default");
    // The read's default is 0, so a 1 shows that the launch itself stored the key.
    EXPECT_EQ(f.prefs().getInt("INIT_BOOT_SAVE_KEY1.4", 0), 1);
}

TEST(BootDecision, LaterLaunchGoesStraightToDefault) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    // Has to be set before the app starts, because the launch reads it when it chooses between
    // push and default.
    f.prefs().setInt("INIT_BOOT_SAVE_KEY1.4", 1);
    auto seen = scenesUntilDefault(f);
    EXPECT_FALSE(contains(seen, "push"));
    EXPECT_EQ(seen.back(), "default");
}

TEST(LoadingBar, ValuesFollowTheLoadProgress) {
    struct Case {
        float progress;
        float bar;
        int percent;
    };
    // The bar shows nine tenths of the load progress but at least 0.05. So 0.5 gives 0.45 and 45
    // %, 0.89 gives 0.801 and 80 %, while 0.01 would give 0.009 and is raised to 0.05.
    for (auto c :
         std::vector<Case>{{0.0f, 0.05f, 5}, {0.01f, 0.05f, 5}, {0.5f, 0.45f, 45}, {0.89f, 0.801f, 80}}) {
        SCOPED_TRACE(c.progress);
        float bar = LoadingScene::barValueFor(c.progress);
        EXPECT_FLOAT_EQ(bar, c.bar);
        EXPECT_EQ(LoadingScene::percentFor(bar), c.percent);
    }
    // As a float, 0.95 lies slightly below its decimal value, so cutting off the digits of an
    // exact product would give 94. The label must still say 95.
    EXPECT_EQ(LoadingScene::percentFor(0.95f), 95);
}

TEST(LoadingBar, LabelsOfALaunchClimbToNinetyFiveAndNeverReachAHundred) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.app().start();
    std::vector<std::string> labels;
    std::vector<float> bars;
    f.runUntil(
        [&] {
            auto* loading = f.find<LoadingScene>();
            // Before the loading scene appears there are no labels yet and the run goes on. Once
            // labels were seen and the scene is gone, the run ends.
            if (!loading) return !labels.empty();
            if (engine::Text* t = loading->progressText.get()) {
                // Only changes are noted, so a label shown for many frames is one entry.
                if (!t->text.empty() && (labels.empty() || labels.back() != t->text))
                    labels.push_back(t->text);
            }
            if (LoadingBar* bar = loading->progress.get()) bars.push_back(bar->value());
            return false;
        },
        300);
    // Must stop the test on failure, because front() and back() below are undefined on an empty
    // list.
    ASSERT_GE(labels.size(), 3u);
    // The start shows 0 %, the first check of the load at once 5 %.
    EXPECT_TRUE(labels.front() == "Loading: 0%" || labels.front() == "Loading: 5%") << labels.front();
    EXPECT_TRUE(contains(labels, "Loading: 5%"));
    EXPECT_EQ(labels.back(), "Loading: 95%");
    EXPECT_TRUE(contains(labels, "Loading: 80%") || contains(labels, "Loading: 75%"));
    EXPECT_FALSE(contains(labels, "Loading: 100%"));
    for (float b : bars) EXPECT_LE(b, 0.95f);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "GOTO SCENE 2"));
}

TEST(PublisherShell, LaunchCreatesItOnceAndKeepsItAcrossScenes) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    EXPECT_EQ(f.world().findAll<DAVAVUD::KelUIManager>(true).size(), 1u);
    EXPECT_EQ(f.world().findAll<YuansHTPanel>(true).size(), 1u);
    ASSERT_NE(DAVAVUD::KelUIManager::Inst(), nullptr);
    EXPECT_TRUE(DAVAVUD::KelUIManager::Inst()->object().keptAcrossLoads());
    EXPECT_NE(f.find<AsyncTask>(), nullptr);

    // The shell already stands after the boot, so a second start must neither add another manager
    // nor another panel. The steps give a wrongly made twin time to show up.
    DAVAVUD::LoadingUIPanel::StartDavAvud();
    f.step(2);
    EXPECT_EQ(f.world().findAll<DAVAVUD::KelUIManager>(true).size(), 1u);
    EXPECT_EQ(f.world().findAll<YuansHTPanel>(true).size(), 1u);

    // A reload of the main scene (the game's reset) keeps the shell.
    f.world().loadScene("default");
    f.step(2);
    EXPECT_EQ(f.world().findAll<DAVAVUD::KelUIManager>(true).size(), 1u);
}

namespace {
// Counts its Init() calls, which lets the test tell an instance made by Instance() from one that
// was merely found.
struct Probe : DAVAVUD::MonoSingleton<Probe>, DAVAVUD::MonoInterface<Probe> {
    void Init() override { ++inits; }
    int inits = 0;
};
}  // namespace

TEST(MonoSingleton, CreatesFindsAndComplainsAboutTwins) {
    {
        GameFixture f;
        engine::WorldScope running{f.world()};
        f.startIn("push");
        Probe* created = Probe::Instance();
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->inits, 1);
        EXPECT_EQ(created->object().name(), "(singleton)" + engine::typeName(typeid(Probe)));
        EXPECT_TRUE(created->object().keptAcrossLoads());
        // A second request returns the same object and does not run Init() again.
        EXPECT_EQ(Probe::Instance(), created);
        EXPECT_EQ(created->inits, 1);
    }
    {
        // A world of its own: the one placed in the scene is used as it is, without Init().
        GameFixture f;
        engine::WorldScope running{f.world()};
        f.startIn("push");
        auto& placed = f.world().createObject("placed").addComponent<Probe>();
        EXPECT_EQ(Probe::Instance(), &placed);
        EXPECT_EQ(placed.inits, 0);
        EXPECT_TRUE(placed.object().keptAcrossLoads());
    }
    {
        // A fresh world again, so that exactly two probes exist and none is left from the blocks
        // above.
        GameFixture f;
        engine::WorldScope running{f.world()};
        f.startIn("push");
        engine::ScopedLogSilencer quiet;
        engine::Log::clear();
        // With two in the scene, the one created first is returned and an error is logged. Unlike
        // a single placed one, it is not kept across loads.
        auto& first = f.world().createObject("a").addComponent<Probe>();
        f.world().createObject("b").addComponent<Probe>();
        EXPECT_EQ(Probe::Instance(), &first);
        EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "不应该存在多个单例！"));
        EXPECT_FALSE(first.object().keptAcrossLoads());
    }
}
