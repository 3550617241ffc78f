// Analytics screens through the one long-lived instance, and the notification front.
#include <gtest/gtest.h>

#include "device/GoogleAnalytics.h"
#include "device/Notification.h"
#include "platform/StandIns.h"
#include "support/GameFixture.h"

namespace {
// Runs the analytics and notification classes in a game and reads what reached the platform
// services: a log of hits and a list of pending notifications. The analytics test needs this
// tracking id in its settings, since it looks for it in the hits sent.
FixtureOptions tracked() {
    FixtureOptions o;
    o.settings = {{"analytics.trackingId", "UA-TEST-1"}};
    return o;
}
}  // namespace

TEST(Analytics, NothingBeforeAnInstanceThenThreeHitsPerScreenAcrossReloads) {
    GameFixture f(tracked());
    engine::WorldScope running{f.world()};
    f.startIn("push");
    auto& log = f.app().standIns()->analytics();
    // With no instance alive yet, the static call sends nothing and does not fail.
    GoogleAnalytics::Send("/Button/none");
    EXPECT_TRUE(log.hits.empty());

    f.boot();
    GoogleAnalytics* live = GoogleAnalytics::Instance();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->appname, "Hoglet");
    EXPECT_EQ(live->appversion, "1.4");
    // Start-up may already have sent hits, so the new ones are counted and indexed from here.
    size_t before = log.hits.size();
    GoogleAnalytics::Send("/Button/menu");
    // One screen makes three hits in order: session start, the screen with its slashes encoded as
    // %2f, session end.
    ASSERT_EQ(log.hits.size(), before + 3);
    EXPECT_NE(log.hits[before].find("sc=start"), std::string::npos);
    EXPECT_NE(log.hits[before + 1].find("cd=%2fButton%2fmenu"), std::string::npos) << log.hits[before + 1];
    EXPECT_NE(log.hits[before + 2].find("sc=end"), std::string::npos);
    EXPECT_NE(log.hits[before].find("tid=UA-TEST-1"), std::string::npos);

    // The game's reset reloads the main scene: its new copy removes itself, the first one reports on.
    f.world().loadScene("default");
    // The reloaded scene's copy needs frames to remove itself before the instances are counted.
    f.step(3);
    EXPECT_EQ(f.world().findAll<GoogleAnalytics>(true).size(), 1u);
    EXPECT_EQ(GoogleAnalytics::Instance(), live);
    GoogleAnalytics::Send("/Die/Day3");
    EXPECT_EQ(log.screens.back(), "/Die/Day3");
}

TEST(Notifications, ScheduledWithTheShortTitleInWholeSecondsAndCancelledTogether) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.boot();
    auto& service = f.app().standIns()->notifications();
    // Clears anything start-up scheduled, so the count of two covers only the reminders below.
    Notification::ResetAllLocalNotifications();
    Notification::RegisterLocalNotification(0, 172800.9, "hungry");
    Notification::RegisterLocalNotification(1, 17280.0, "thirsty");
    ASSERT_EQ(service.pending().size(), 2u);
    // The fraction is dropped: 172800.9 becomes 172800, not 172801.
    EXPECT_EQ(service.pending()[0].delaySeconds, 172800);
    EXPECT_EQ(service.pending()[0].body, "hungry");
    EXPECT_FALSE(service.pending()[0].title.empty());
    Notification::ResetAllLocalNotifications();
    EXPECT_TRUE(service.pending().empty());
}
