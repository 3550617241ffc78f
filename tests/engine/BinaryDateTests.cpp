#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/BinaryDate.h"
#include "support/TimeZone.h"

using namespace std::chrono;
using engine::Instant;

namespace {

Instant at(const char* iso) {
    auto parsed = engine::parseIso8601(iso);
    EXPECT_TRUE(parsed) << iso;
    return parsed.value_or(Instant{});
}

constexpr int64_t kCeiling = int64_t{1} << 62;

}  // namespace

class BinaryDateTest : public ZoneTestBase {};

TEST_F(BinaryDateTest, NewYearAtUtcPlus8BothWays) {
    useZone("Asia/Shanghai");
    const engine::SystemClock clock;
    const Instant moment = at("2024-01-01T08:00:00+08:00");

    EXPECT_EQ(engine::toBinaryDate(moment, 8 * 3600), INT64_C(-8584975396854775808));
    EXPECT_EQ(engine::binaryDateText(clock, moment), "-8584975396854775808");

    const auto parsed = engine::parseBinaryDateText("-8584975396854775808");
    ASSERT_TRUE(parsed);
    const Instant decoded = engine::decodeBinaryDate(*parsed);
    EXPECT_EQ(decoded, at("2024-01-01T00:00:00Z"));
    EXPECT_EQ(engine::localTimeText(engine::toLocalWallClock(clock, decoded)), "2024-01-01 08:00:00");
    EXPECT_TRUE(engine::isValidBinaryDate(clock, *parsed));

    // Bit 63 marks a local time, bit 62 stays clear, the rest are the UTC ticks.
    const auto bits = static_cast<uint64_t>(*parsed);
    EXPECT_EQ(bits >> 62, 2u);
    EXPECT_EQ(static_cast<int64_t>(bits & (kCeiling - 1)), 638396640000000000);
}

TEST_F(BinaryDateTest, RoundTripsAcrossZonesAndTheEdgesOfTheCalendar) {
    struct Case {
        const char* instant;
        int64_t offset;
    };
    const Case cases[] = {
        {"2024-01-01T00:00:00Z", 0},
        {"2024-06-30T23:59:59.999999Z", -4 * 3600},
        {"1969-07-20T20:17:40Z", 3600},
        {"0001-01-01T00:00:00Z", 0},
        // Local 02:00 on the first day of the calendar east of UTC is a UTC instant before it:
        // the tick count wraps below 2^62 and is read back as that instant.
        {"0001-01-01T02:00:00+08:00", 8 * 3600},
        {"9999-12-31T23:59:59Z", 0},
    };
    for (const auto& c : cases) {
        const Instant moment = at(c.instant);
        const int64_t binary = engine::toBinaryDate(moment, c.offset);
        EXPECT_LT(binary, 0) << c.instant;
        EXPECT_EQ(engine::decodeBinaryDate(binary), moment) << c.instant;
        EXPECT_EQ(engine::parseBinaryDateText(std::to_string(binary)), binary) << c.instant;
    }
    const int64_t wrapped = engine::toBinaryDate(at("0001-01-01T02:00:00+08:00"), 8 * 3600);
    EXPECT_EQ(wrapped & (kCeiling - 1), kCeiling - 6 * 3600 * engine::kTicksPerSecond);
}

TEST_F(BinaryDateTest, ValidityDependsOnTheLocalReading) {
    engine::ManualClock east(Instant{});
    east.setFixedOffset(8 * 3600);
    engine::ManualClock west(Instant{});
    west.setFixedOffset(-5 * 3600);
    // Tick 0 is 0001-01-01 00:00 UTC: a real local time east of UTC, before the calendar west of it.
    EXPECT_TRUE(engine::isValidBinaryDate(east, 0));
    EXPECT_FALSE(engine::isValidBinaryDate(west, 0));
    EXPECT_FALSE(engine::isValidBinaryDate(east, engine::kMaxDateTicks + 1));
    EXPECT_TRUE(engine::isValidBinaryDate(west, engine::toBinaryDate(at("2024-01-01T00:00:00Z"), -5 * 3600)));
}

TEST(BinaryDateText, ParsesStrictSigned64BitDecimals) {
    struct Good {
        const char* text;
        int64_t value;
    };
    const Good good[] = {
        {"-8584975396854775808", INT64_C(-8584975396854775808)},
        {"0", 0},
        {"+7", 7},
        {"  42 ", 42},
        {"\t-1\r\n", -1},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"007", 7},
    };
    for (const auto& g : good) EXPECT_EQ(engine::parseBinaryDateText(g.text), g.value) << g.text;
    for (const char* bad :
         {"", " ", "abc", "12x", "x12", "9223372036854775808", "-9223372036854775809", "99999999999999999999",
          "+-1", "-+1", "--1", "-", "+", "1 2", "0x10", "1.0", "1,000", "1e5",
          "\u00a0"
          "1"})
        EXPECT_FALSE(engine::parseBinaryDateText(bad)) << '"' << bad << '"';
}

TEST_F(BinaryDateTest, ElapsedSecondsAreLocalWallClockDifferences) {
    struct Case {
        const char* zone;
        const char* from;
        const char* now;
        double expected;
    };
    const Case cases[] = {
        // Berlin springs forward at 02:00: one real hour reads as two on the wall clock.
        {"Europe/Berlin", "2024-03-31T00:30:00Z", "2024-03-31T01:30:00Z", 7200},
        // ...and falls back at 03:00: one real hour reads as none.
        {"Europe/Berlin", "2024-10-27T00:30:00Z", "2024-10-27T01:30:00Z", 0},
        {"America/New_York", "2024-03-10T06:30:00Z", "2024-03-10T07:30:00Z", 7200},
        {"Asia/Shanghai", "2024-01-01T00:00:00Z", "2024-01-02T00:00:01.25Z", 86401.25},
        // The device clock set back before the stored moment.
        {"Asia/Shanghai", "2024-01-01T00:00:00Z", "2023-12-31T23:58:29.5Z", -90.5},
    };
    for (const auto& c : cases) {
        useZone(c.zone);
        const engine::ManualClock clock(at(c.now));
        // Through the stored text, the way the game keeps its moments.
        const auto stored = engine::parseBinaryDateText(engine::binaryDateText(clock, at(c.from)));
        ASSERT_TRUE(stored);
        EXPECT_DOUBLE_EQ(engine::elapsedSeconds(clock, engine::decodeBinaryDate(*stored)), c.expected)
            << c.zone << " " << c.from << " -> " << c.now;
    }
}

TEST(BinaryDateLogText, ShowsTheWallClockWithFractionOnlyWhenPresent) {
    using engine::LocalTime;
    const LocalTime midnight{local_days{2024y / March / 31}.time_since_epoch()};
    EXPECT_EQ(engine::localTimeText(midnight + hours{2} + minutes{30}), "2024-03-31 02:30:00");
    EXPECT_EQ(engine::localTimeText(midnight + microseconds{1500}), "2024-03-31 00:00:00.001500");
    EXPECT_EQ(engine::localTimeText(midnight - seconds{1}), "2024-03-30 23:59:59");
}
