/*
 * Checks how the engine finds the local UTC offset for a moment, and how it reads and writes ISO
 * 8601 text. The tests set the process's time zone, turn text into an Instant through at(), and
 * compare offsets or formatted text with known values. Because at() relies on parseIso8601, a
 * parser fault would show in the clock tests too; the parser therefore has its own test against
 * times built from calendar dates. The zone is process-wide state, so it has to be set before an
 * offset is asked for.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "support/TimeZone.h"

using namespace std::chrono;
using engine::Instant;

namespace {

// Text that does not parse records a test failure and yields the epoch, so the calling test
// carries on without reading an empty optional.
Instant at(const char* iso) {
    auto parsed = engine::parseIso8601(iso);
    EXPECT_TRUE(parsed) << iso;
    return parsed.value_or(Instant{});
}

}  // namespace

class ZoneTest : public ZoneTestBase {};

TEST_F(ZoneTest, SystemOffsetFollowsTheZoneRulesAtEachInstant) {
    struct Case {
        const char* zone;
        const char* instant;
        int64_t offset;
    };
    // The Berlin rows sit on both sides of the 2024 changes, which fall at 01:00 UTC: one second
    // separates 3600 from 7200 in March, and 7200 from 3600 in October. Shanghai has no summer
    // time, so its two rows agree; New York covers negative offsets.
    const Case cases[] = {
        {"Asia/Shanghai", "2024-01-01T00:00:00Z", 8 * 3600},
        {"Asia/Shanghai", "2024-07-01T00:00:00Z", 8 * 3600},
        {"Europe/Berlin", "2024-01-15T12:00:00Z", 3600},
        {"Europe/Berlin", "2024-03-31T00:59:59Z", 3600},  // last second of winter time
        {"Europe/Berlin", "2024-03-31T01:00:00Z", 7200},
        {"Europe/Berlin", "2024-10-27T00:59:59Z", 7200},
        {"Europe/Berlin", "2024-10-27T01:00:00Z", 3600},
        {"America/New_York", "2024-01-15T12:00:00Z", -5 * 3600},
        {"America/New_York", "2024-07-01T12:00:00Z", -4 * 3600},
        {"UTC", "2024-07-01T12:00:00Z", 0},
    };
    for (const auto& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(engine::systemUtcOffsetSeconds(at(c.instant)), c.offset) << c.zone << " " << c.instant;
        EXPECT_EQ(engine::SystemClock{}.utcOffsetSeconds(at(c.instant)), c.offset) << c.zone;
    }
}

TEST_F(ZoneTest, ZoneChangedWithoutTzsetIsPickedUp) {
    useZone("Asia/Shanghai");
    EXPECT_EQ(engine::systemUtcOffsetSeconds(at("2024-01-01T00:00:00Z")), 8 * 3600);
    // The variable is set directly, without useZone, so the next call has to notice the new value
    // by itself. The final 1 makes setenv replace a value that is already there.
    setenv("TZ", "America/New_York", 1);  // as when the player's zone changes under the running game
    EXPECT_EQ(engine::systemUtcOffsetSeconds(at("2024-01-01T00:00:00Z")), -5 * 3600);
}

TEST_F(ZoneTest, ManualClockMovesOnlyWhenToldAndUsesZoneRulesUnlessPinned) {
    useZone("Europe/Berlin");
    engine::ManualClock clock(at("2024-03-31T00:30:00Z"));
    EXPECT_EQ(clock.utcOffsetSeconds(clock.now()), 3600);
    // 00:30:00 plus 3600.25 seconds is 01:30:00.25, past the 01:00 change to summer time, so the
    // same clock now answers 7200.
    clock.advance(3600.25);
    EXPECT_EQ(clock.now(), at("2024-03-31T01:30:00.25Z"));
    EXPECT_EQ(clock.utcOffsetSeconds(clock.now()), 7200);
    clock.advance(-7200.25);  // a clock set back
    EXPECT_EQ(clock.now(), at("2024-03-30T23:30:00Z"));
    // A pinned offset overrides the zone's rules; clearing it with nullopt below brings back
    // Berlin's 3600, as the clock stands on 30 March, before the change.
    clock.setFixedOffset(-3 * 3600);
    EXPECT_EQ(clock.utcOffsetSeconds(clock.now()), -3 * 3600);
    clock.setFixedOffset(std::nullopt);
    EXPECT_EQ(clock.utcOffsetSeconds(clock.now()), 3600);

    // Cut down to microseconds so that it cannot lie a fraction ahead of a clock reading that has
    // dropped its finer digits.
    const auto before = time_point_cast<microseconds>(system_clock::now());
    const auto now = engine::SystemClock{}.now();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, seconds{5});
}

TEST(Iso8601, ParsesMomentsWithTheirZone) {
    const Instant newYearUtc{sys_days{2024y / January / 1}};
    struct Case {
        const char* text;
        Instant expected;
    };
    // The first rows write one moment with different letter case and offset forms. Digits past the
    // microsecond are cut, not rounded: .1234567 gives 123456. The last row lies before the epoch
    // and so needs a negative count.
    const Case cases[] = {
        {"2024-01-01T00:00:00Z", newYearUtc},
        {"2024-01-01t00:00:00z", newYearUtc},
        {"2024-01-01T08:00:00+08:00", newYearUtc},
        {"2024-01-01T08:00:00+0800", newYearUtc},
        {"2024-01-01T08:00:00+08", newYearUtc},
        {"2023-12-31T19:00:00-05:00", newYearUtc},
        {"2024-01-01T00:00:00.5Z", newYearUtc + milliseconds{500}},
        {"2024-01-01T00:00:00.1234567Z", newYearUtc + microseconds{123456}},
        {"2024-02-29T23:59:59Z",
         Instant{sys_days{2024y / February / 29}} + hours{23} + minutes{59} + seconds{59}},
        {"1969-12-31T23:59:59Z", Instant{} - seconds{1}},
    };
    for (const auto& c : cases) {
        auto parsed = engine::parseIso8601(c.text);
        // Stops the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
    // Each text breaks one rule: a missing time or zone, a date that does not exist (2023 has no
    // 29 February), an hour, minute or offset out of range, a one-digit field, a point without
    // digits, or stray characters around or inside the text.
    for (const char* bad :
         {"", "2024-01-01", "2024-01-01T00:00:00", "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z",
          "2024-01-01T24:00:00Z", "2024-01-01T00:60:00Z", "2024-01-01T00:00:00Zjunk",
          "2024-01-01T00:00:00+8:00", "2024-01-01T00:00:00.Z", "2024-01-01 00:00:00Z",
          " 2024-01-01T00:00:00Z", "2024-1-01T00:00:00Z", "2024-01-01T00:00:00+24:00"})
        EXPECT_FALSE(engine::parseIso8601(bad)) << bad;
}

TEST_F(ZoneTest, FormatsLocalTimeWithTheOffsetAndReadsBack) {
    struct Case {
        const char* zone;
        const char* instant;
        const char* expected;
    };
    // A fraction is written with six digits when there is one and left out otherwise. UTC comes
    // out as +00:00, not Z, and New York's row also moves back into the previous year.
    const Case cases[] = {
        {"Asia/Shanghai", "2024-01-01T00:00:00Z", "2024-01-01T08:00:00+08:00"},
        {"America/New_York", "2024-01-01T00:00:00.5Z", "2023-12-31T19:00:00.500000-05:00"},
        {"Europe/Berlin", "2024-07-01T12:00:00Z", "2024-07-01T14:00:00+02:00"},
        {"UTC", "2024-07-01T12:00:00Z", "2024-07-01T12:00:00+00:00"},
    };
    for (const auto& c : cases) {
        useZone(c.zone);
        const engine::SystemClock clock;
        const std::string text = engine::formatLocalIso8601(clock, at(c.instant));
        EXPECT_EQ(text, c.expected);
        // The text carries its own offset, so reading it back gives the original moment whatever
        // the zone.
        EXPECT_EQ(engine::parseIso8601(text), at(c.instant)) << text;
    }
    engine::ManualClock pinned(Instant{});
    // 5 * 3600 + 45 * 60 is 20700 seconds, an offset that is not a whole hour, so the minutes part
    // of +05:45 is tested too.
    pinned.setFixedOffset(5 * 3600 + 45 * 60);
    EXPECT_EQ(engine::formatLocalIso8601(pinned, at("2024-01-01T00:00:00Z")), "2024-01-01T05:45:00+05:45");
}
