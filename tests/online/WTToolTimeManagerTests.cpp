// Network time against real HTTP servers on loopback: the first answer's Date wins, failing sources
// are asked again every 6 s, the debug menu trusts the device clock; the day operations and the
// delayed callback on a manual clock.
#include <gtest/gtest.h>

#include "engine/BinaryDate.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "online/OnlineGame.h"
#include "online/WTToolTimeManager.h"

namespace {

using namespace std::chrono;

// The time of day is added to local midnight as plain durations with no zone involved, so expected
// values read directly as wall-clock time on the device.
engine::LocalTime local(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    return engine::LocalTime(local_days(year{y} / m / d)) + hours(hh) + minutes(mm) + seconds(ss);
}

// Only the Date header carries the time; the body is an empty JSON object. A held answer stays
// back until the test calls release() on the server, which lets a test choose which source
// finishes first.
OnlineTestServer::Answer dated(const std::string& date, bool held = false) {
    return OnlineTestServer::Answer{.body = "{}", .headers = {{"Date", date}}, .held = held};
}

// All three sources live on the same loopback server under separate paths, so a test can script
// and count each one alone. The caller's settings come first in the list and time.sources is
// appended to them.
FixtureOptions timeOptions(OnlineTestServer& server, std::vector<std::pair<std::string, nlohmann::json>> more,
                           std::string tz) {
    more.emplace_back("time.sources", nlohmann::json::array({server.base() + "t1", server.base() + "t2",
                                                             server.base() + "t3"}));
    FixtureOptions options = onlineOptions(server.base(), std::move(more));
    options.tz = std::move(tz);
    return options;
}

// A game of its own for each test (so its own network time), running while the test asks it.
struct TimeGame {
    // The server is taken by reference only to build the options. Each test declares it before the
    // TimeGame, so it is destroyed after the game that sends requests to it.
    explicit TimeGame(OnlineTestServer& server, std::vector<std::pair<std::string, nlohmann::json>> more = {},
                      std::string tz = "UTC")
        : game(std::make_unique<OnlineGame>(timeOptions(server, std::move(more), std::move(tz)))) {}
    std::unique_ptr<OnlineGame> game;
    // Must stay declared after game: its initializer reads the game's world, and reverse
    // destruction order ends the scope before the world goes away.
    engine::WorldScope running{game->fx.world()};
};

// One source hangs, one fails with 503 and one answers, so the reference can come only from /t3.
// Neither the silent source nor the failed one may block it.
TEST(WTToolTimeManager, FirstAnsweringSourceSetsTheReferenceMoment) {
    engine::ScopedLogSilencer quiet;
    OnlineTestServer server;
    server.answer("/t1", dated("Wed, 10 Jan 2024 05:00:00 GMT", /*held=*/true));  // never in time
    server.answer("/t2", 503, "{}");
    server.answer("/t3", dated("Wed, 10 Jan 2024 03:04:05 GMT"));
    TimeGame t(server, {}, "Asia/Tokyo");
    EXPECT_FALSE(WTToolTimeManager::hasDetectDateTime());
    engine::LocalTime deviceStart = WTToolTimeManager::datetimeStart();

    ASSERT_NE(WTToolTimeManager::Instance(), nullptr);
    // Polls the flag instead of waiting for all requests, because /t1 stays open until release().
    // The 10 s limit on the steady clock turns a missing answer into a failed assertion below
    // rather than an endless loop.
    auto deadline = steady_clock::now() + 10s;
    while (!WTToolTimeManager::hasDetectDateTime() && steady_clock::now() < deadline) {
        t.game->fx.step(1);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(WTToolTimeManager::hasDetectDateTime());
    // The GMT date in the device's zone (UTC+9).
    EXPECT_EQ(WTToolTimeManager::datetimeStart(), local(2024, 1, 10, 12, 4, 5));
    // datetimeStart() already has a value before any answer arrives; detection replaces it.
    EXPECT_NE(WTToolTimeManager::datetimeStart(), deviceStart);

    // The held source answering later changes nothing, and no further batch is sent.
    server.release();
    t.game->waitHttp();
    // 13 s spans two retry periods of 6 s, so a retry loop that was still running would show up as
    // extra requests to /t3.
    t.game->fx.advance(13);
    EXPECT_EQ(WTToolTimeManager::datetimeStart(), local(2024, 1, 10, 12, 4, 5));
    EXPECT_EQ(server.targets("/t3").size(), 1u);

    engine::LocalTime now;
    EXPECT_TRUE(WTToolTimeManager::TryGetTimeNow(now));
    // The current time is the reference plus the real time since startup, not since the answer
    // came. With 13.5 s on that clock, the expected time is 12:04:18.5.
    double since = t.game->fx.world().time().realtimeSinceStartup;
    EXPECT_NEAR(duration<double>(now - local(2024, 1, 10, 12, 4, 5)).count(), since, 1e-3);
}

// All three dates are valid and a day apart, so a late answer that overwrote the first would be
// visible as 2 or 3 March.
TEST(WTToolTimeManager, OnlyTheFirstCompletionOfABatchCounts) {
    OnlineTestServer server;
    server.answer("/t1", dated("Fri, 01 Mar 2024 10:00:00 GMT"));
    server.answer("/t2", dated("Sat, 02 Mar 2024 10:00:00 GMT", /*held=*/true));
    server.answer("/t3", dated("Sun, 03 Mar 2024 10:00:00 GMT", /*held=*/true));
    TimeGame t(server);
    WTToolTimeManager::Instance();
    auto deadline = steady_clock::now() + 10s;
    while (!WTToolTimeManager::hasDetectDateTime() && steady_clock::now() < deadline) {
        t.game->fx.step(1);
        std::this_thread::sleep_for(1ms);
    }
    server.release();
    t.game->waitHttp();
    EXPECT_EQ(WTToolTimeManager::datetimeStart(), local(2024, 3, 1, 10));
}

// Covers two kinds of failure: an error status from /t1 and /t2, and an answer from /t3 that was
// given no Date.
TEST(WTToolTimeManager, FailingSourcesAreAskedAgainEverySixSeconds) {
    engine::ScopedLogSilencer quiet;
    OnlineTestServer server;
    for (const char* path : {"/t1", "/t2"}) server.answer(path, 500, "{}");
    server.answer("/t3", OnlineTestServer::Answer{.body = "no date header"});
    TimeGame t(server);
    GameFixture& fx = t.game->fx;
    double created = fx.world().time().time;
    // Targets are measured from one fixed start, not from the previous step, so frames spent
    // waiting for HTTP do not push later checks off the 6 s schedule. If the target has already
    // passed, nothing is stepped.
    auto stepTo = [&](double gameSeconds) {
        while (fx.world().time().time < created + gameSeconds) fx.step(1);
    };
    WTToolTimeManager::Instance();
    t.game->waitHttp();
    EXPECT_EQ(server.targets().size(), 4u);  // the launch's notice list, then one batch
    stepTo(5.9);
    EXPECT_EQ(fx.world().http().inFlight(), 0u);
    stepTo(6.1);
    t.game->waitHttp();
    EXPECT_EQ(server.targets("/t1").size(), 2u);
    EXPECT_EQ(server.targets("/t2").size(), 2u);
    EXPECT_FALSE(WTToolTimeManager::hasDetectDateTime());
    engine::LocalTime now;
    // Until a source has answered, there is no network time to report, and the day check answers
    // false even for a date decades back.
    EXPECT_FALSE(WTToolTimeManager::TryGetTimeNow(now));
    EXPECT_FALSE(WTToolTimeManager::GetDateTimeDay(local(2000, 1, 1), 1));

    server.answer("/t3", dated("Wed, 10 Jan 2024 00:00:30 GMT"));
    // The third batch goes out at 12 s and succeeds. Requests to /t3 at about 0, 6 and 12 s make
    // the 3 counted below; stepping on to 30 s must add none.
    stepTo(12.1);
    t.game->waitHttp();
    EXPECT_TRUE(WTToolTimeManager::hasDetectDateTime());
    stepTo(30);
    t.game->waitHttp();
    EXPECT_EQ(server.targets("/t3").size(), 3u);
}

TEST(WTToolTimeManager, DebugMenuTrustsTheDeviceClockAndAsksNoServer) {
    OnlineTestServer server;
    TimeGame t(server, {{"activity.debugMenu", true}});
    EXPECT_TRUE(WTToolTimeManager::hasDetectDateTime());
    WTToolTimeManager::Instance();
    t.game->fx.advance(13);
    t.game->waitHttp();
    EXPECT_TRUE(server.targets("/t1").empty());
    EXPECT_TRUE(server.targets("/t3").empty());
}

TEST(WTToolTimeManager, DaysBetweenByNetworkTime) {
    OnlineTestServer server;
    server.answer("/t1", dated("Wed, 10 Jan 2024 08:00:00 GMT"));
    TimeGame t(server);
    WTToolTimeManager::Instance();
    t.game->waitHttp();
    ASSERT_TRUE(WTToolTimeManager::hasDetectDateTime());
    // Calendar days count, not 24-hour spans: 23:59 on the 9th to 08:00 on the 10th is about eight
    // hours, yet one day. From 31 December to 10 January is 10 days, which satisfies 10 but not
    // 11.
    EXPECT_TRUE(WTToolTimeManager::GetDateTimeDay(local(2024, 1, 9, 23, 59), 1));
    EXPECT_FALSE(WTToolTimeManager::GetDateTimeDay(local(2024, 1, 10, 0, 0), 1));
    EXPECT_TRUE(WTToolTimeManager::GetDateTimeDay(local(2024, 1, 10, 23, 0), 0));
    EXPECT_TRUE(WTToolTimeManager::GetDateTimeDay(local(2023, 12, 31), 10));
    EXPECT_FALSE(WTToolTimeManager::GetDateTimeDay(local(2023, 12, 31), 11));
}

TEST(WTToolTimeManager, OnceADayMarkFollowsTheDeviceCalendar) {
    OnlineTestServer server;
    TimeGame t(server);  // game clock: 2024-01-10T00:00:00Z, zone UTC
    GameFixture& fx = t.game->fx;
    EXPECT_EQ(WTToolTimeManager::GetDay(), local_days(year{2024} / 1 / 10));  // absent: today
    // The first call on a day returns false and stores today's date; later calls that day return
    // true. The query therefore changes the saved state.
    EXPECT_FALSE(WTToolTimeManager::GetDayState());
    EXPECT_EQ(fx.prefs().getString(WTToolTimeManager::UPDATE_TIME_KEY), "2024/01/10");
    EXPECT_TRUE(WTToolTimeManager::GetDayState());
    // The clock moves to 23:30 on the 10th, still the same day; the next hour takes it to 00:30 on
    // the 11th.
    fx.skip(23.5 * 3600);
    EXPECT_TRUE(WTToolTimeManager::GetDayState());
    fx.skip(3600);  // past midnight
    EXPECT_FALSE(WTToolTimeManager::GetDayState());
    EXPECT_TRUE(WTToolTimeManager::GetDayState());

    fx.prefs().setString(WTToolTimeManager::UPDATE_TIME_KEY, "not a date");
    // Unreadable text gives the minimum date, unlike an absent key, which gives today. The next
    // state check then overwrites it with a valid date.
    EXPECT_EQ(WTToolTimeManager::GetDay(), WTToolTimeManager::minDate());
    EXPECT_FALSE(WTToolTimeManager::GetDayState());
    EXPECT_EQ(fx.prefs().getString(WTToolTimeManager::UPDATE_TIME_KEY), "2024/01/11");
}

TEST(WTToolTimeManager, DayTimeStoresOrReadsADate) {
    OnlineTestServer server;
    TimeGame t(server);
    // Non-blank text is stored and the call returns the start time, not the stored date. Empty or
    // all-space text reads the key instead.
    EXPECT_EQ(WTToolTimeManager::DayTime("reward", "2024/02/29"), WTToolTimeManager::datetimeStart());
    EXPECT_EQ(WTToolTimeManager::DayTime("reward", ""), local(2024, 2, 29));
    EXPECT_EQ(WTToolTimeManager::DayTime("reward", "   "), local(2024, 2, 29));
    EXPECT_EQ(WTToolTimeManager::DayTime("missing", ""), engine::LocalTime(WTToolTimeManager::minDate()));
    WTToolTimeManager::DayTime("stamp", "2024/03/01 13:04:05");
    EXPECT_EQ(WTToolTimeManager::DayTime("stamp", ""), local(2024, 3, 1, 13, 4, 5));
    // 30 February does not exist, so reading it back gives the same minimum date as a missing key.
    WTToolTimeManager::DayTime("bad", "2024/02/30");
    EXPECT_EQ(WTToolTimeManager::DayTime("bad", ""), engine::LocalTime(WTToolTimeManager::minDate()));
}

TEST(WTToolTimeManager, DelayedCallbackRunsOnRealTimeEvenWhenTheGameIsStopped) {
    OnlineTestServer server;
    TimeGame t(server, {{"activity.debugMenu", true}});
    GameFixture& fx = t.game->fx;
    int calls = 0;
    // With the time scale at 0 scaled game time stands still, so only a timer on real time can
    // fire. The two advances reach 3.9 s and then 4.1 s, on either side of the 4 s delay.
    fx.world().setTimeScale(0);
    WTToolTimeManager::Instance()->CallBackTimeOne(4, [&] { ++calls; });
    fx.advance(3.9);
    EXPECT_EQ(calls, 0);
    fx.advance(0.2);
    EXPECT_EQ(calls, 1);
    fx.advance(10);
    EXPECT_EQ(calls, 1);
    WTToolTimeManager::Instance()->CallBackTimeOne(1, nullptr);  // no action: nothing to call
    fx.advance(2);
}

TEST(WTToolTimeManager, DateTexts) {
    using W = WTToolTimeManager;
    EXPECT_EQ(W::shortDateText(local_days(year{2024} / 1 / 5)), "2024/01/05");
    EXPECT_EQ(W::shortDateText(W::minDate()), "0001/01/01");
    EXPECT_EQ(W::parseShortDate("2024/1/5"), local_days(year{2024} / 1 / 5));
    for (const char* bad :
         {"", "2024-01-05", "2024/13/01", "2023/02/29", "2024/01/05x", "0/01/01", "2024/01"})
        EXPECT_FALSE(W::parseShortDate(bad)) << bad;

    // Uses sys_days where local() uses local_days, because a parsed HTTP date is an absolute
    // instant.
    auto utc = [](int y, unsigned m, unsigned d, int hh, int mm, int ss) {
        return engine::Instant(sys_days(year{y} / m / d) + hours(hh) + minutes(mm) + seconds(ss));
    };
    EXPECT_EQ(W::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), utc(1994, 11, 6, 8, 49, 37));
    // A numeric offset is subtracted: 12:00 at +0900 is 03:00 UTC. The weekday may be left out,
    // but a zone and a four-digit year are required.
    EXPECT_EQ(W::parseHttpDate("Wed, 10 Jan 2024 12:00:00 +0900"), utc(2024, 1, 10, 3, 0, 0));
    EXPECT_EQ(W::parseHttpDate("10 Jan 2024 12:00:00 UTC"), utc(2024, 1, 10, 12, 0, 0));
    for (const char* bad :
         {"", "yesterday", "Sun, 06 Nov 1994 08:49:37", "Sun, 31 Feb 1994 08:49:37 GMT",
          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 94 08:49:37 GMT"})
        EXPECT_FALSE(W::parseHttpDate(bad)) << bad;
}

}  // namespace
