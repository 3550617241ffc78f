// Quiet nights: reminders due inside the night window move out of it, to the morning or, when what
// they warn of happens in the night, to the evening before, and merge where they meet.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "device/QuietHours.h"
#include "engine/CheckedCast.h"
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

TEST(QuietHoursWindow, BothEndsAreInsideAndTheNearestSecondsOutsideAreFound) {
    engine::ManualClock clock(at("2024-01-01T00:00:00Z"));
    clock.setFixedOffset(0);
    struct Case {
        const char* window;
        const char* when;
        bool inside;
        const char* next;      // firstOutside
        const char* previous;  // lastOutsideBefore
    };
    const Case cases[] = {
        {"22:00-08:00", "2024-01-01T21:59:59Z", false, "2024-01-01T21:59:59Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-01T21:59:59.9Z", false, "2024-01-01T21:59:59.9Z", "2024-01-01T21:59:59.9Z"},
        {"22:00-08:00", "2024-01-01T22:00:00Z", true, "2024-01-02T08:00:01Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-01T23:30:00Z", true, "2024-01-02T08:00:01Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-02T03:00:00Z", true, "2024-01-02T08:00:01Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-02T07:59:59Z", true, "2024-01-02T08:00:01Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-02T08:00:00Z", true, "2024-01-02T08:00:01Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-02T08:00:00.5Z", true, "2024-01-02T08:00:01Z", "2024-01-01T21:59:59Z"},
        {"22:00-08:00", "2024-01-02T08:00:01Z", false, "2024-01-02T08:00:01Z", "2024-01-02T08:00:01Z"},
        {"22:00-08:00", "2024-01-02T12:00:00Z", false, "2024-01-02T12:00:00Z", "2024-01-02T12:00:00Z"},
        {"13:00-15:00", "2024-01-02T14:10:00Z", true, "2024-01-02T15:00:01Z", "2024-01-02T12:59:59Z"},
        {"13:00-15:00", "2024-01-02T23:10:00Z", false, "2024-01-02T23:10:00Z", "2024-01-02T23:10:00Z"},
        {"23:59-00:00", "2024-01-02T23:59:30Z", true, "2024-01-03T00:00:01Z", "2024-01-02T23:58:59Z"},
        {"00:00-06:00", "2024-01-02T00:00:00Z", true, "2024-01-02T06:00:01Z", "2024-01-01T23:59:59Z"},
    };
    for (const Case& c : cases) {
        const QuietHours q = window(c.window);
        EXPECT_EQ(q.contains(at(c.when), clock), c.inside) << c.window << " " << c.when;
        EXPECT_EQ(q.firstOutside(at(c.when), clock), at(c.next)) << c.window << " " << c.when;
        EXPECT_EQ(q.lastOutsideBefore(at(c.when), clock), at(c.previous)) << c.window << " " << c.when;
    }
    // Off, nothing is inside.
    EXPECT_FALSE(QuietHours().contains(at("2024-01-02T03:00:00Z"), clock));
    EXPECT_EQ(QuietHours().firstOutside(at("2024-01-02T03:00:00Z"), clock), at("2024-01-02T03:00:00Z"));
}

class QuietHoursZones : public ZoneTestBase {};

// The window is in the player's local time, which the clock changes twice a year and a journey
// changes at will: the ends are found in the wall time of the night in question.
TEST_F(QuietHoursZones, TheEndsAreTheLocalEveningAndMorningAcrossDstNightsAndInTheZoneInForce) {
    engine::ManualClock clock(at("2024-01-01T00:00:00Z"));  // the system's zone rules
    const QuietHours night = window("22:00-08:00");
    useZone("Europe/Berlin");
    struct Case {
        const char* window;
        const char* when;
        const char* next;
        const char* previous;
    };
    const Case cases[] = {
        // Spring forward (02:00 CET -> 03:00 CEST): the evening in winter time, the morning in summer time.
        {"22:00-08:00", "2024-03-30T23:00:00+01:00", "2024-03-31T08:00:01+02:00",
         "2024-03-30T21:59:59+01:00"},
        {"22:00-08:00", "2024-03-31T05:00:00+02:00", "2024-03-31T08:00:01+02:00",
         "2024-03-30T21:59:59+01:00"},
        // Fall back (03:00 CEST -> 02:00 CET).
        {"22:00-08:00", "2024-10-27T05:00:00+01:00", "2024-10-27T08:00:01+01:00",
         "2024-10-26T21:59:59+02:00"},
        // A window that ends in the skipped hour ends at the change itself (03:00 CEST).
        {"01:00-02:30", "2024-03-31T01:30:00+01:00", "2024-03-31T03:00:00+02:00",
         "2024-03-31T00:59:59+01:00"},
        // One that starts in it starts at the change: 01:59:59 CET is the last second before.
        {"02:30-06:00", "2024-03-31T04:00:00+02:00", "2024-03-31T06:00:01+02:00",
         "2024-03-31T01:59:59+01:00"},
        // The repeated hour: 02:30-02:59 CEST is inside, 02:00-02:29 CET outside, 02:30 CET inside again.
        {"02:30-06:00", "2024-10-27T02:45:00+02:00", "2024-10-27T02:00:00+01:00",
         "2024-10-27T02:29:59+02:00"},
        {"02:30-06:00", "2024-10-27T02:45:00+01:00", "2024-10-27T06:00:01+01:00",
         "2024-10-27T02:29:59+01:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window(c.window).firstOutside(at(c.when), clock), at(c.next)) << c.window << " " << c.when;
        EXPECT_EQ(window(c.window).lastOutsideBefore(at(c.when), clock), at(c.previous))
            << c.window << " " << c.when;
    }
    EXPECT_EQ(at("2024-03-31T08:00:01+02:00") - at("2024-03-30T21:59:59+01:00"),
              std::chrono::seconds(9 * 3600 + 2));

    // The same instant is night in Tokyo and afternoon in New York.
    const Instant instant = at("2024-06-01T15:00:00Z");
    useZone("Asia/Tokyo");  // 00:00 local
    EXPECT_EQ(night.firstOutside(instant, clock), at("2024-06-02T08:00:01+09:00"));
    EXPECT_EQ(night.lastOutsideBefore(instant, clock), at("2024-06-01T21:59:59+09:00"));
    useZone("America/New_York");  // 11:00 local
    EXPECT_EQ(night.firstOutside(instant, clock), instant);
    useZone("America/Los_Angeles");  // 08:00 local: the window's last second
    EXPECT_EQ(night.firstOutside(instant, clock), at("2024-06-01T08:00:01-07:00"));
}

TEST(QuietHoursArrange, RemindersMoveOutOfTheNightBeforeWhatTheyWarnOfAndMergeWhereTheyMeet) {
    engine::ManualClock clock(at("2024-01-01T20:00:00Z"));
    clock.setFixedOffset(0);
    const Instant now = clock.now();
    const double h = 3600;
    std::vector<QuietHours::Reminder> in = {
        {h + 0.5, "evening", 1000},              // 21:00: stays
        {3 * h, "late", 50000},                  // 23:00, warns of 12:53 -> 08:00:01
        {7 * h, "urgent", 30000},                // 03:00, warns of 11:20 -> 08:00:01, less margin there
        {9 * h, "dawn", 90000},                  // 05:00 -> 08:00:01
        {14 * h, "noon", 10},                    // 10:00: stays, even though it is the most urgent of all
        {50 * h + 60, "third night", HUGE_VAL},  // 22:01 on the 3rd -> 08:00:01 on the 4th
        {5 * h, "starves at 02:00", h},          // 01:00: the morning is too late -> 21:59:59
        {4 * h, "dies at 04:00", 4 * h},         // 00:00 -> 21:59:59 too, with more margin
        {10 * h, "limit at 08:00:00", 2 * h},    // the window's last second is too late as well
        {2 * h, "at 22:00:00", 600},             // the night's first second, warns of 22:10: least margin
        {34 * h, "limit at 08:00:01.5", 2 * h + 1.5},  // the next night: 08:00:01 is still before it
        {2 * h - 1, "at 21:59:59", 600},               // the evening's last second: stays
    };
    std::vector<std::pair<std::string, double>> got;
    for (const auto& r : window("22:00-08:00").arrange(in, now, clock)) got.emplace_back(r.body, r.seconds);
    const std::vector<std::pair<std::string, double>> want = {
        {"evening", h + 0.5},
        {"urgent", 12 * h + 1},  // "late" and "dawn" ring with it
        {"noon", 14 * h},
        {"third night", 60 * h + 1},
        {"at 22:00:00", 2 * h - 1},  // "starves at 02:00", "dies at 04:00" and "limit at 08:00:00" too
        {"limit at 08:00:01.5", 36 * h + 1},
        {"at 21:59:59", 2 * h - 1},
    };
    EXPECT_EQ(got, want);

    // Left inside the window with the pet starving before it ends: no evening is left, and the
    // warning comes as the night ends (never inside it).
    engine::ManualClock late(at("2024-01-01T23:00:00Z"));
    late.setFixedOffset(0);
    auto night = window("22:00-08:00").arrange({{h, "starves at 01:00", h}}, late.now(), late);
    ASSERT_EQ(night.size(), 1u);
    EXPECT_EQ(night[0].seconds, 9 * h + 1);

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

// A pet named Spike left at the fixture's clock with `hunger` just stored and water changed
// `waterAge` seconds ago: what the game schedules.
Left leave(FixtureOptions options, const std::function<void(GameFixture&)>& before = {}, int hunger = 100,
           double waterAge = 0) {
    if (options.tz.empty()) options.tz = "UTC";
    ScopedTimeZone zone;
    GameFixture fx(options);
    engine::WorldScope running{fx.world()};
    fx.prefs().setInt("firstBootFlag", 1);
    fx.prefs().setInt("playerType", 1);
    fx.prefs().setString("playerName", "Spike");
    fx.startIn("default");
    fx.step();
    fx.prefs().setInt("hungryParam", hunger);
    storeMomentAgo(fx, "lastHungryParamUpdateDate", 0);
    storeMomentAgo(fx, "lastWaterChangeDate", waterAge);
    if (before) before(fx);
    fx.pause();
    fx.step();
    StringMasterManager* strings = StringMasterManager::Instance();
    return {platform::LocalNotifications::current()->pending(), strings->Get("NOTIFICATION_FEED_4", "Spike"),
            strings->Get("NOTIFICATION_WATER_2", "Spike")};
}

}  // namespace

// Left at noon: the third and fourth hunger reminders and the first water one fall in the fifth
// night (02:24, 07:12 and 00:00); the pet starves only at noon, so they ring once, as the night
// ends, with the starving text.
TEST(QuietHoursGame, LeavingAtNoonMergesTheFifthNightsRemindersIntoTheStarvingOne) {
    FixtureOptions options;
    options.clock = "2024-01-01T12:00:00Z";
    Left left = leave(options);
    const auto& pending = left.pending;
    ASSERT_EQ(pending.size(), 2u + 1u + 1u + 49u);
    const int64_t fifthMorning = 4 * 86400 - 4 * 3600 + 1;  // Jan 5 08:00:01 from Jan 1 12:00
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

// A warning of something that happens in the night rings the evening before, at its last second:
// after the night it would come too late.
TEST(QuietHoursGame, AWarningOfTheNightRingsTheEveningBefore) {
    struct Case {
        const char* what;
        const char* clock;
        int hunger;
        double waterAge;
        std::vector<std::pair<const char*, int64_t>> expected;  // every hunger and water reminder
    };
    const int64_t h = 3600;
    const Case cases[] = {
        // Hunger 20 at noon: 10% at 21:36 (stays); 5% at 02:24 with the pet starving at 07:12, so
        // 21:59:59. Fresh water: half dirty on the fifth night (00:00), deadly days later: 08:00:01.
        {"hungry at noon",
         "2024-01-01T12:00:00Z",
         20,
         0,
         {{"NOTIFICATION_FEED_3", 34560},
          {"NOTIFICATION_FEED_4", 10 * h - 1},
          {"NOTIFICATION_WATER_1", 3 * 86400 + 20 * h + 1},
          {"NOTIFICATION_WATER_2", 514080}}},
        // Hunger 12 at 21:00: 10% at 22:55, 5% at 03:43, starving at 08:31: the morning (08:00:01) is
        // still before it, so the two ring together then, with the 5% text.
        {"hungry in the evening",
         "2024-01-01T21:00:00Z",
         12,
         0,
         {{"NOTIFICATION_FEED_4", 11 * h + 1},
          {"NOTIFICATION_WATER_1", 302400},
          {"NOTIFICATION_WATER_2", 514080}}},
        // Hunger 11 at 21:00: 10% at 21:57 (stays), 5% at 02:45, starving at 07:33: 21:59:59.
        {"starving before dawn",
         "2024-01-01T21:00:00Z",
         11,
         0,
         {{"NOTIFICATION_FEED_3", 3456},
          {"NOTIFICATION_FEED_4", h - 1},
          {"NOTIFICATION_WATER_1", 302400},
          {"NOTIFICATION_WATER_2", 514080}}},
        // Water nearly deadly at 02:00, deadly a day later: the morning.
        {"water at night",
         "2024-01-01T16:00:00Z",
         5,
         514080 - 10 * h,
         {{"NOTIFICATION_WATER_2", 16 * h + 1}}},
        {"water in the evening",
         "2024-01-01T16:00:00Z",
         5,
         514080 - 4 * h - 0.5,
         {{"NOTIFICATION_WATER_2", 4 * h}}},
        // Left at 23:00 with the pet starving at 05:00: no evening is left; the warning comes as the
        // night ends rather than inside it.
        {"left in the night",
         "2024-01-01T23:00:00Z",
         6,
         0,
         {{"NOTIFICATION_FEED_4", 9 * h + 1},
          {"NOTIFICATION_WATER_1", 302400},
          {"NOTIFICATION_WATER_2", 514080}}},
    };
    for (const Case& c : cases) {
        FixtureOptions options;
        options.clock = c.clock;
        std::map<std::string, std::string> keyOf;
        Left left = leave(
            options,
            [&](GameFixture&) {
                for (const char* key :
                     {"NOTIFICATION_FEED_1", "NOTIFICATION_FEED_2", "NOTIFICATION_FEED_3",
                      "NOTIFICATION_FEED_4", "NOTIFICATION_WATER_1", "NOTIFICATION_WATER_2"})
                    keyOf[StringMasterManager::Instance()->Get(key, "Spike")] = key;
            },
            c.hunger, c.waterAge);
        std::vector<std::pair<std::string, int64_t>> got, want;
        for (const auto& p : left.pending)
            if (keyOf.count(p.body)) got.emplace_back(keyOf[p.body], p.delaySeconds);
        for (auto [key, delay] : c.expected) want.emplace_back(key, delay);
        EXPECT_EQ(got, want) << c.what;
    }
}

namespace {

// Whether a moment rings inside "22:00-08:00" (both ends included) on the process's wall clock:
// worked out here from the C library's local time, not by the game's own code.
bool inNight(Instant due) {
    const time_t t = std::chrono::floor<std::chrono::seconds>(due).time_since_epoch().count();
    std::tm local{};
    localtime_r(&t, &local);
    const int second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return second >= 22 * 3600 || second <= 8 * 3600;
}

}  // namespace

// Every starting hunger and water age, left at every hour around the window's ends, in a plain zone
// and over both of Berlin's clock changes: no reminder rings inside the night (its ends included), and
// none about hunger or water rings at or after the moment it warns of, unless the player left in the
// night itself with that moment still in it (then the warning comes as the night ends).
TEST(QuietHoursGame, NoReminderRingsInTheNightOrAfterWhatItWarnsOf) {
    struct Day {
        const char* zone;
        const char* date;  // the leaving day, local
        const char* offset;
    };
    const Day days[] = {{"UTC", "2024-01-01", "+00:00"},
                        {"Europe/Berlin", "2024-03-30", "+01:00"},   // the night of the spring change
                        {"Europe/Berlin", "2024-10-26", "+02:00"}};  // and of the autumn one
    const char* times[] = {"07:59:59", "08:00:00", "08:00:01", "12:00:00", "21:59:58",
                           "21:59:59", "22:00:00", "23:30:00", "03:00:00"};
    const int hungers[] = {100, 30, 12, 11, 9, 6, 2};
    const double waterAges[] = {0, 3.5 * 86400 - 10 * 3600, 5.9 * 86400, 6.6 * 86400, 604800 - 3 * 3600};
    int checked = 0, eveningBefore = 0;
    for (const Day& day : days) {
        ScopedTimeZone zone(day.zone);
        FixtureOptions options;
        options.tz = day.zone;
        options.clock = std::string(day.date) + "T12:00:00" + day.offset;
        GameFixture fx(options);
        engine::WorldScope running{fx.world()};
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
        fx.prefs().setString("playerName", "Spike");
        fx.startIn("default");
        fx.step();
        StringMasterManager* strings = StringMasterManager::Instance();
        std::set<std::string> feedTexts, waterTexts;
        for (const char* k :
             {"NOTIFICATION_FEED_1", "NOTIFICATION_FEED_2", "NOTIFICATION_FEED_3", "NOTIFICATION_FEED_4"})
            feedTexts.insert(strings->Get(k, "Spike"));
        for (const char* k : {"NOTIFICATION_WATER_1", "NOTIFICATION_WATER_2"})
            waterTexts.insert(strings->Get(k, "Spike"));
        for (const char* const& time : times) {
            // "03:00" is the night after the leaving day's noon.
            std::string iso = std::string(day.date) + "T" + time + day.offset;
            Instant leaving = at(iso.c_str());
            if (std::string(time) == "03:00:00") leaving += std::chrono::hours(24);
            // Each hunger with another water age at each time of day.
            const size_t t = static_cast<size_t>(&time - times);
            for (size_t i = 0; i < std::size(hungers); ++i) {
                const int hunger = hungers[i];
                const double waterAge = waterAges[(i + t) % std::size(waterAges)];
                {
                    fx.resume();
                    fx.step();
                    fx.app().manualClock()->set(leaving);
                    fx.prefs().setInt("hungryParam", hunger);
                    storeMomentAgo(fx, "lastHungryParamUpdateDate", 0);
                    storeMomentAgo(fx, "lastWaterChangeDate", waterAge);
                    auto& service = *platform::LocalNotifications::current();
                    const size_t deliveredBefore = service.delivered().size();
                    fx.pause();
                    fx.step();
                    const Instant starving = leaving + std::chrono::seconds(hunger * 3456);
                    const Instant waterDead = leaving + engine::microsecondsFrom(604800 - waterAge);
                    // Left in the night with the moment in that same night (nights are at most 11 hours
                    // long, the days between them at least 13).
                    auto sameNight = [&](Instant moment) {
                        return inNight(leaving) && inNight(moment) &&
                               moment - leaving < std::chrono::hours(12);
                    };
                    bool feedBefore = false, warnedBeforeWater = false;
                    // What is due at once (left in the evening's last second) is delivered at once.
                    std::vector<platform::PendingNotification> pending = service.pending();
                    pending.insert(pending.end(),
                                   service.delivered().begin() + static_cast<long>(deliveredBefore),
                                   service.delivered().end());
                    ASSERT_FALSE(pending.empty());
                    for (const auto& p : pending) {
                        const std::string what = iso + " hunger " + std::to_string(hunger) + " water age " +
                                                 std::to_string(waterAge) + ": " + p.body;
                        EXPECT_FALSE(inNight(p.due)) << what << " rings inside the night";
                        const bool feed = feedTexts.count(p.body) > 0, water = waterTexts.count(p.body) > 0;
                        const Instant event = feed ? starving : waterDead;
                        if (!feed && !water) continue;
                        ++checked;
                        if (p.due < waterDead) warnedBeforeWater = true;
                        if (p.due < event) {
                            if (feed) feedBefore = true;
                            if (inNight(p.due + std::chrono::seconds(1))) ++eveningBefore;
                        } else {
                            // Only allowed when no evening was left: left in the night, the moment in it.
                            EXPECT_TRUE(sameNight(event)) << what << " rings after what it warns of";
                        }
                    }
                    // A warning is never lost: when the pet will starve with an evening still ahead, a
                    // hunger reminder rings before; before the water turns deadly, some reminder rings
                    // (a water reminder that meets a more urgent hunger one rings as that one).
                    if (hunger > 5 && !sameNight(starving)) {
                        EXPECT_TRUE(feedBefore) << iso << " hunger " << hunger;
                    }
                    if (waterAge < 514080 && !sameNight(waterDead)) {
                        EXPECT_TRUE(warnedBeforeWater) << iso << " water age " << waterAge;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 300);
    EXPECT_GT(eveningBefore, 20);  // the table does reach the evening-before rule
}

TEST(QuietHoursGame, ThePlayersStoredChoiceWinsAndBadValuesFallBack) {
    FixtureOptions options;
    options.clock = "2024-01-01T00:00:00Z";  // midnight: the come-back reminders fall at night
    options.settings = {{"notifications.quietHours", "23:00-06:30"}};
    const int64_t lastReminder = 1209600 + 48 * 604800;
    auto fromFile = leave(options).pending;
    EXPECT_EQ(fromFile.back().delaySeconds, lastReminder + 6 * 3600 + 1800 + 1);

    auto stored =
        leave(options, [](GameFixture& fx) { fx.prefs().setString("notifications.quietHours", ""); }).pending;
    EXPECT_EQ(stored.back().delaySeconds, lastReminder);

    // A damaged stored value is logged and the settings file's used; a bad file value the default.
    engine::ScopedLogSilencer quiet;
    auto damaged = leave(options, [](GameFixture& fx) {
                       fx.prefs().setString("notifications.quietHours", "late");
                   }).pending;
    EXPECT_EQ(damaged.back().delaySeconds, lastReminder + 6 * 3600 + 1800 + 1);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "stored notifications.quietHours \"late\""));
    options.settings = {{"notifications.quietHours", 22}};
    auto badFile = leave(options).pending;
    EXPECT_EQ(badFile.back().delaySeconds, lastReminder + 8 * 3600 + 1);
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Error, "setting notifications.quietHours must be a text"));
}
