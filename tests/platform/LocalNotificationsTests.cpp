// Pending notifications survive the process, are delivered only while the game is away, and an
// unreadable list is kept aside rather than lost.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "platform/StandInWorld.h"

using nlohmann::json;

TEST(LocalNotifications, PendingListIsKeptOnDiskWithDueInstantsAndCancelled) {
    engine::ScopedLogSilencer quiet;
    auto dir = freshTempDir("notify");
    engine::Instant start = *engine::parseIso8601("2024-01-01T00:00:00Z");
    {
        StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
        w.ownsDir = false;
        auto* service = platform::LocalNotifications::current();
        ASSERT_EQ(service, &w.standIns->notifications());
        service->schedule("Hoglet", "Hungry soon", 172800);
        service->schedule("Hoglet", "Come back", 1209600);
        ASSERT_EQ(service->pending().size(), 2u);
        EXPECT_EQ(service->pending()[0].due, start + std::chrono::seconds(172800));
    }
    {
        StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
        w.ownsDir = false;
        const auto& pending = w.standIns->notifications().pending();
        ASSERT_EQ(pending.size(), 2u) << "the list outlives the process";
        EXPECT_EQ(pending[1].title, "Hoglet");
        EXPECT_EQ(pending[1].body, "Come back");
        EXPECT_EQ(pending[1].delaySeconds, 1209600);
        EXPECT_EQ(pending[1].due, start + std::chrono::seconds(1209600));
        w.standIns->notifications().cancelAll();
    }
    StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
    EXPECT_TRUE(w.standIns->notifications().pending().empty());
}

TEST(LocalNotifications, DueOnesAreDeliveredOnlyWhileTheGameIsInTheBackground) {
    engine::ScopedLogSilencer quiet;
    StandInWorld w(json{{"notifications", {{"desktop", false}}}});
    auto& service = w.standIns->notifications();
    service.schedule("Hoglet", "soon", 1);
    service.schedule("Hoglet", "later", 3600);
    w.step(120);
    EXPECT_TRUE(service.delivered().empty()) << "in the foreground nothing is shown";

    w.world->setApplicationPaused(true);
    w.step();
    ASSERT_EQ(service.delivered().size(), 1u);
    EXPECT_EQ(service.delivered()[0].body, "soon");
    ASSERT_EQ(service.pending().size(), 1u);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "notification: Hoglet — soon"));

    w.clock.advance(3600);
    w.step();
    EXPECT_EQ(service.delivered().size(), 2u);
    EXPECT_TRUE(service.pending().empty());
    std::ifstream in(service.file());
    EXPECT_TRUE(json::parse(in)["notifications"].empty()) << "delivered ones leave the stored list";
}

TEST(LocalNotifications, AnUnreadableListIsKeptAsideAndTheServiceStartsEmpty) {
    engine::ScopedLogSilencer quiet;
    auto dir = freshTempDir("notify-bad");
    std::ofstream(dir / "notifications.json") << "{\"notifications\": [ broken";
    StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
    EXPECT_TRUE(w.standIns->notifications().pending().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "notifications.json.bad"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, "is unreadable"));
    w.standIns->notifications().schedule("t", "b", 5);
    std::ifstream in(dir / "notifications.json");
    EXPECT_EQ(json::parse(in)["notifications"].size(), 1u);
}
