// Two games alive in one process, as the tests run them: each game's frames, messages, routines and
// web callbacks reach that game's own managers through the static accessors, and ending either game
// leaves the other one running.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Http.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "online/Define.h"
#include "online/OnlineTestServer.h"
#include "online/WTToolTimeManager.h"
#include "shell/AdManager.h"
#include "shell/GuideData.h"
#include "shell/LocalizationLanguage.h"
#include "shell/RYDebug.h"
#include "shell/kel/CoreManager.h"
#include "support/GameFixture.h"
#include "text/StringMasterManager.h"

namespace {

// What game code running in a world reaches through the static accessors.
struct Seen {
    StringMasterManager* strings = nullptr;        // a game component made on first use
    LocalizationLanguage* localization = nullptr;  // on the publisher's singleton base
    WTToolTimeManager* time = nullptr;             // the same base, with a routine of its own
    Kel::CoreManager* core = nullptr;              // on the SDK layer's manager base
    DAVAVUD::AdManager* ads = nullptr;             // plain state, one per run of the game
    std::string server;                            // the constants, built from each game's settings
    std::string language;                          // what the player reads, in the game's language
    bool operator==(const Seen&) const = default;
};

Seen look() {
    return {StringMasterManager::Instance(),
            LocalizationLanguage::Instance(),
            WTToolTimeManager::Instance(),
            Kel::CoreManager::Instance(),
            &DAVAVUD::AdManager::Instance(),
            Define::get().SERVER_NOTICE_ROOT_URL,
            StringMasterManager::Instance()->GetCurrentLangName()};
}

// Placed in each game: records what the game's own frames, messages, routines and web callbacks see.
class Probe : public engine::Component {
public:
    Seen inUpdate, inMessage, inRoutine, inCallback;
    int frames = 0;
    int callbacks = 0;

    void awake() override {
        onMessage("Look", [this](const std::string&) { inMessage = look(); });
    }
    void update() override {
        ++frames;
        inUpdate = look();
    }
    // A web request answered on the server's thread; its completion runs between frames.
    void fetch(const std::string& url) {
        engine::HttpRequest request{url, 10};
        auto self = handleAs<Probe>();
        world().http().get(request, [self](const engine::HttpResponse&) {
            if (Probe* p = self.get()) {
                p->inCallback = look();
                ++p->callbacks;
            }
        });
        startRoutine(waitThenLook());
    }

private:
    engine::Routine waitThenLook() {
        co_await engine::realSeconds(0.05);
        co_await engine::nextFrame();
        inRoutine = look();
    }
};

// The managers as the game's own world holds them (asked of the world, not through the accessors).
Seen held(GameFixture& game, const std::string& server, const std::string& language) {
    engine::World& w = game.world();
    return {w.singleton<StringMasterManager>(),
            w.singleton<LocalizationLanguage>(),
            w.singleton<WTToolTimeManager>(),
            w.singleton<Kel::CoreManager>(),
            &w.perWorld<DAVAVUD::AdManager>(),
            server,
            language};
}

FixtureOptions gameOn(const std::string& server, const std::string& language) {
    FixtureOptions o;
    o.language = language;
    o.networkOff = false;
    o.settings.emplace_back("server.baseUrl", server);
    return o;
}

Probe& placeProbe(GameFixture& game) {
    return game.world().createObject("Probe").addComponent<Probe>();
}

// Steps both games in turn until each probe's web callback and routine have run.
void stepUntilAnswered(GameFixture& a, Probe& pa, GameFixture& b, Probe& pb) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((pa.callbacks == 0 || pb.callbacks == 0 || pa.inRoutine.strings == nullptr ||
            pb.inRoutine.strings == nullptr) &&
           std::chrono::steady_clock::now() < deadline) {
        a.step(1);
        b.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class TwoGamesTest : public ::testing::Test {
protected:
    OnlineTestServer serverA, serverB;
    void SetUp() override {
        serverA.answer("/ping", 200, "{}");
        serverB.answer("/ping", 200, "{}");
    }
};

TEST_F(TwoGamesTest, EachGameSeesItsOwnManagersAndEndingOneLeavesTheOtherRunning) {
    for (bool endFirst : {false, true}) {
        SCOPED_TRACE(endFirst ? "the first game ends" : "the second game ends");
        auto a = std::make_unique<GameFixture>(gameOn(serverA.base(), "en"));
        a->boot();
        auto b = std::make_unique<GameFixture>(gameOn(serverB.base(), "ja"));
        b->boot();
        Probe& pa = placeProbe(*a);
        Probe& pb = placeProbe(*b);
        // Stepped in turn, several times over.
        for (int i = 0; i < 5; ++i) {
            a->step(1);
            b->step(1);
        }
        a->world().postMessage("Probe", "Look", "");
        b->world().postMessage("Probe", "Look", "");
        pa.fetch(serverA.base() + "ping");
        pb.fetch(serverB.base() + "ping");
        stepUntilAnswered(*a, pa, *b, pb);

        const Seen ownA = held(*a, serverA.base(), "en");
        const Seen ownB = held(*b, serverB.base(), "ja");
        ASSERT_NE(ownA.strings, nullptr);
        ASSERT_NE(ownA.core, nullptr);
        ASSERT_NE(ownB.strings, nullptr);
        ASSERT_NE(ownB.core, nullptr);
        EXPECT_NE(ownA.strings, ownB.strings);
        for (auto [probe, own, name] : {std::tuple{&pa, ownA, "first"}, std::tuple{&pb, ownB, "second"}}) {
            SCOPED_TRACE(std::string("the ") + name + " game");
            EXPECT_TRUE(probe->inUpdate == own) << "a frame's update";
            EXPECT_TRUE(probe->inMessage == own) << "a message";
            EXPECT_TRUE(probe->inRoutine == own) << "a routine";
            EXPECT_TRUE(probe->inCallback == own) << "a web request's completion";
            EXPECT_EQ(probe->callbacks, 1);
        }

        // Ending one game: the other goes on, still with its own managers.
        std::unique_ptr<GameFixture>& ended = endFirst ? a : b;
        std::unique_ptr<GameFixture>& left = endFirst ? b : a;
        Probe& probe = endFirst ? pb : pa;
        const Seen own = endFirst ? ownB : ownA;
        ended.reset();
        const int before = probe.frames;
        left->advance(2);
        EXPECT_EQ(probe.frames, before + 120);
        EXPECT_TRUE(probe.inUpdate == own);
        EXPECT_EQ(left->world().activeScene().name, "default");
    }
}

// Outside every running game the accessors answer nothing at all: the program stops with a line
// that names what was asked for (what once answered a detached copy or another game's object).
TEST(TwoGamesDeathTest, AnAccessorAskedOutsideEveryGameIsAFaultNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameFixture game;  // alive, but not running: no frame, message or callback of it is under way
    struct Case {
        std::function<void()> ask;
        const char* named;
    };
    const std::vector<Case> cases = {
        {[] { StringMasterManager::Instance(); }, "StringMasterManager::Instance\\(\\)"},
        {[] { LocalizationLanguage::Instance(); }, "LocalizationLanguage::Instance\\(\\)"},
        {[] { Kel::CoreManager::Instance(); }, "Kel::CoreManager::Instance\\(\\)"},
        {[] { DAVAVUD::AdManager::Instance(); }, "DAVAVUD::AdManager::Instance\\(\\)"},
        {[] { Define::get(); }, "Define::get\\(\\)"},
        {[] { GuideData::GetGuideData(); }, "GuideData"},
        {[] { DAVAVUD::RYDebug::Instance(); }, "DAVAVUD::RYDebug::Instance\\(\\)"},
        {[] { WTToolTimeManager::hasDetectDateTime(); }, "WTToolTimeManager's class state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_DEATH(c.ask(), std::string("no game world is running: ") + c.named);
    }
}

}  // namespace
