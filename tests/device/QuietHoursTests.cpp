// Quiet nights: reminders due inside the night window move to its end and merge there.
#include <gtest/gtest.h>

#include <cmath>

#include "device/QuietHours.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "platform/LocalNotifications.h"
#include "support/GameFixture.h"
#include "support/StoredMoment.h"
#include "support/TimeZone.h"
#include "text/StringMasterManager.h"

namespace {

using engine::Instant;

Instant at(const char* iso) {
    auto t = engine::parseIso8601(iso);
    EXPECT_TRUE(t) << iso;
    return t.value_or(Instant{});
}

QuietHours window(const char* text) {
    auto q = QuietHours::parse(text);
    EXPECT_TRUE(q) << text;
    return q.value_or(QuietHours());
}

}  // namespace

TEST(QuietHoursParse, AcceptsWindowsAndEmptyAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* normal;  // the window as the game writes it back
    };
    const Case cases[] = {
        {"22:00-08:00", true, "22:00-08:00"},
        {"8:05-9:30", true, "08:05-09:30"},
        {" 23:59-00:00 ", true, "23:59-00:00"},
        {"", true, ""},
        {"   ", true, ""},
        {"22:00", false, ""},
        {"24:00-08:00", false, ""},
        {"22:60-08:00", false, ""},
        {"22:00-22:00", false, ""},
        {"ab:cd-08:00", false, ""},
        {"22:00-08:0", false, ""},
        {"22:00-08:00-09:00", false, ""},
        {"-1:00-08:00", false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto q = QuietHours::parse(c.text, &error);
        EXPECT_EQ(q.has_value(), c.ok) << c.text;
        if (q)
            EXPECT_EQ(q->text(), c.normal) << c.text;
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }
}

TEST(QuietHoursWindow, MovesTimesInsideToTheEndAcrossMidnightAndWithinADay) {
    engine::ManualClock clock(at("2024-01-01T00:00:00Z"));
    clock.setFixedOffset(0);
    struct Case {
        const char* window;
        const char* due;
        const char* expected;
    };
    const Case cases[] = {
        {"22:00-08:00", "2024-01-01T21:59:59Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-01T22:00:00Z", "2024-01-02T08:00:00Z"},
        {"22:00-08:00", "2024-01-01T23:30:00Z", "2024-01-02T08:00:00Z"},
        {"22:00-08:00", "2024-01-02T03:00:00Z", "2024-01-02T08:00:00Z"},
        {"22:00-08:00", "2024-01-02T07:59:59Z", "2024-01-02T08:00:00Z"},
        {"22:00-08:00", "2024-01-02T08:00:00Z", "2024-01-02T08:00:00Z"},
        {"22:00-08:00", "2024-01-02T12:00:00Z", "2024-01-02T12:00:00Z"},
        {"13:00-15:00", "2024-01-02T14:10:00Z", "2024-01-02T15:00:00Z"},
        {"13:00-15:00", "2024-01-02T23:10:00Z", "2024-01-02T23:10:00Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window(c.window).firstOutside(at(c.due), clock), at(c.expected))
            << c.window << " " << c.due;
    // Off, nothing is inside.
    EXPECT_EQ(QuietHours().firstOutside(at("2024-01-02T03:00:00Z"), clock), at("2024-01-02T03:00:00Z"));
}

class QuietHoursZones : public ZoneTestBase {};

// The window is in the player's local time, which the clock changes twice a year and a journey
// changes at will: the end is found in the wall time of the night in question.
TEST_F(QuietHoursZones, TheEndIsTheLocalMorningAcrossDstNightsAndInTheZoneInForce) {
    engine::ManualClock clock(at("2024-01-01T00:00:00Z"));  // the system's zone rules
    QuietHours night = window("22:00-08:00");
    useZone("Europe/Berlin");
    // Spring forward (02:00 CET -> 03:00 CEST): 23:00 to 08:00 is eight hours that night.
    EXPECT_EQ(night.firstOutside(at("2024-03-30T23:00:00+01:00"), clock), at("2024-03-31T08:00:00+02:00"));
    EXPECT_EQ(at("2024-03-31T08:00:00+02:00") - at("2024-03-30T23:00:00+01:00"), std::chrono::hours(8));
    // Fall back (03:00 CEST -> 02:00 CET): ten hours.
    EXPECT_EQ(night.firstOutside(at("2024-10-26T23:00:00+02:00"), clock), at("2024-10-27T08:00:00+01:00"));
    // A window that ends in the skipped hour ends at the change itself (03:00 CEST).
    EXPECT_EQ(window("01:00-02:30").firstOutside(at("2024-03-31T01:30:00+01:00"), clock),
              at("2024-03-31T03:00:00+02:00"));

    // The same instant is night in Tokyo and afternoon in New York.
    const Instant instant = at("2024-06-01T15:00:00Z");
    useZone("Asia/Tokyo");  // 00:00 local
    EXPECT_EQ(night.firstOutside(instant, clock), at("2024-06-02T08:00:00+09:00"));
    useZone("America/New_York");  // 11:00 local
    EXPECT_EQ(night.firstOutside(instant, clock), instant);
    useZone("America/Los_Angeles");  // 08:00 local: already outside
    EXPECT_EQ(night.firstOutside(instant, clock), instant);
}

TEST(QuietHoursArrange, MovedRemindersLandingTogetherBecomeTheMostUrgentOne) {
    engine::ManualClock clock(at("2024-01-01T20:00:00Z"));
    clock.setFixedOffset(0);
    const Instant now = clock.now();
    std::vector<QuietHours::Reminder> in = {
        {3600.5, "evening", 1000},                   // 21:00: stays
        {3 * 3600.0, "late", 50000},                 // 23:00 -> 08:00
        {7 * 3600.0, "urgent", 30000},               // 03:00 -> 08:00, less margin left at 08:00
        {9 * 3600.0, "dawn", 90000},                 // 05:00 -> 08:00
        {14 * 3600.0, "noon", 10},                   // 10:00: stays, even though it is the most urgent of all
        {26 * 3600.0 + 60, "next night", HUGE_VAL},  // 22:01 the next day -> 08:00 two days on
    };
    auto out = window("22:00-08:00").arrange(in, now, clock);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].body, "evening");
    EXPECT_DOUBLE_EQ(out[0].seconds, 3600.5);
    EXPECT_EQ(out[1].body, "urgent");
    EXPECT_DOUBLE_EQ(out[1].seconds, 12 * 3600.0);
    EXPECT_EQ(out[2].body, "noon");
    EXPECT_EQ(out[3].body, "next night");
    EXPECT_DOUBLE_EQ(out[3].seconds, 36 * 3600.0);

    // Off: the list comes back as it went in.
    auto same = QuietHours().arrange(in, now, clock);
    ASSERT_EQ(same.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(same[i].body, in[i].body);
        EXPECT_EQ(same[i].seconds, in[i].seconds);
    }
}

namespace {

struct Left {
    std::vector<platform::PendingNotification> pending;
    std::string starving, nearDeathWater;  // the two most urgent texts, as the game words them
};

// A full pet left at `clock` (UTC) with fresh water: what the game schedules.
Left leave(FixtureOptions options, const std::function<void(GameFixture&)>& before = {}) {
    options.tz = "UTC";
    GameFixture fx(options);
    engine::WorldScope running{fx.world()};
    fx.prefs().setInt("firstBootFlag", 1);
    fx.prefs().setInt("playerType", 1);
    fx.prefs().setString("playerName", "Spike");
    fx.startIn("default");
    fx.step();
    fx.prefs().setInt("hungryParam", 100);
    storeMomentAgo(fx, "lastHungryParamUpdateDate", 0);
    storeMomentAgo(fx, "lastWaterChangeDate", 0);
    if (before) before(fx);
    fx.pause();
    fx.step();
    StringMasterManager* strings = StringMasterManager::Instance();
    return {platform::LocalNotifications::current()->pending(), strings->Get("NOTIFICATION_FEED_4", "Spike"),
            strings->Get("NOTIFICATION_WATER_2", "Spike")};
}

}  // namespace

// Left at noon: the third and fourth hunger reminders and the first water one fall in the fifth
// night (02:24, 07:12 and 00:00) and ring once at 08:00 with the starving text.
TEST(QuietHoursGame, LeavingAtNoonMergesTheFifthNightsRemindersIntoTheStarvingOne) {
    FixtureOptions options;
    options.clock = "2024-01-01T12:00:00Z";
    Left left = leave(options);
    const auto& pending = left.pending;
    ASSERT_EQ(pending.size(), 2u + 1u + 1u + 49u);
    const int64_t fifthMorning = 4 * 86400 - 4 * 3600;  // Jan 5 08:00 from Jan 1 12:00
    EXPECT_EQ(pending[0].delaySeconds, 172800);
    EXPECT_EQ(pending[1].delaySeconds, 259200);
    EXPECT_EQ(pending[2].delaySeconds, fifthMorning);
    EXPECT_EQ(pending[2].body, left.starving);
    EXPECT_EQ(pending[3].delaySeconds, 514080);  // Jan 7 10:48
    EXPECT_EQ(pending[3].body, left.nearDeathWater);
    EXPECT_EQ(pending[4].delaySeconds, 1209600);

    // Empty turns it off: the schedule as ever, at any hour.
    options.settings = {{"notifications.quietHours", ""}};
    auto plain = leave(options).pending;
    ASSERT_EQ(plain.size(), 55u);
    EXPECT_EQ(plain[2].delaySeconds, 311040);
    EXPECT_EQ(plain[3].delaySeconds, 328320);
    EXPECT_EQ(plain[4].delaySeconds, 302400);
}

TEST(QuietHoursGame, ThePlayersStoredChoiceWinsAndBadValuesFallBack) {
    FixtureOptions options;
    options.clock = "2024-01-01T00:00:00Z";  // midnight: the come-back reminders fall at night
    options.settings = {{"notifications.quietHours", "23:00-06:30"}};
    auto fromFile = leave(options).pending;
    EXPECT_EQ(fromFile.back().delaySeconds, 1209600 + 48 * 604800 + 6 * 3600 + 1800);

    auto stored =
        leave(options, [](GameFixture& fx) { fx.prefs().setString("notifications.quietHours", ""); }).pending;
    EXPECT_EQ(stored.back().delaySeconds, 1209600 + 48 * 604800);

    // A damaged stored value is logged and the settings file's used; a bad file value the default.
    engine::ScopedLogSilencer quiet;
    auto damaged = leave(options, [](GameFixture& fx) {
                       fx.prefs().setString("notifications.quietHours", "late");
                   }).pending;
    EXPECT_EQ(damaged.back().delaySeconds, 1209600 + 48 * 604800 + 6 * 3600 + 1800);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "stored notifications.quietHours \"late\""));
    options.settings = {{"notifications.quietHours", 22}};
    auto badFile = leave(options).pending;
    EXPECT_EQ(badFile.back().delaySeconds, 1209600 + 48 * 604800 + 8 * 3600);
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Error, "setting notifications.quietHours must be a text"));
}
