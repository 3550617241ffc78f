/*
 * Turns instants, held as UTC microseconds, into local wall-clock text and back. Formatting asks a
 * clock for the offset in force at that instant, adds it and prints the shifted time; parsing
 * walks the text left to right with one shared position and subtracts the offset it finds. The
 * offset comes from the C library's zone rules unless a manual clock has one pinned.
 */
#include "engine/Clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/CheckedCast.h"

namespace engine {

using namespace std::chrono;

int64_t systemUtcOffsetSeconds(Instant at) {
    // localtime_r does not re-read TZ on every call in every C library; tzset() makes a changed TZ
    // (the tests switch zones, a player may move) take effect. It is cheap when nothing changed.
    tzset();
    // Floor rather than truncate, so a fraction before 1970 lands in the second that contains it:
    // -0.5 s becomes -1, not 0.
    const time_t t = static_cast<time_t>(floor<seconds>(at).time_since_epoch().count());
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;  // outside what the C library can convert
    return static_cast<int64_t>(local.tm_gmtoff);
}

Instant SystemClock::now() const {
    return time_point_cast<microseconds>(system_clock::now());
}

ManualClock::ManualClock(Instant start) : now_(start) {}

// The test is whether an offset is pinned, not its value, so a pinned 0 still overrides the zone
// rules. A pinned offset applies to every instant, with no daylight-saving change.
int64_t ManualClock::utcOffsetSeconds(Instant at) const {
    return fixedOffset_ ? *fixedOffset_ : systemUtcOffsetSeconds(at);
}

void ManualClock::advance(double seconds) {
    now_ += microsecondsFrom(seconds);
}

namespace {

// Reads exactly `count` decimal digits starting at `pos`.
bool readDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    // The length is checked before any character is read, and `pos` and `out` change only on
    // success.
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

// Accepts only a complete date, time and zone; any departure from the form gives nullopt, never a
// partly read instant.
std::optional<Instant> parseIso8601(std::string_view text) {
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDigits(text, pos, 4, y) || !expect(text, pos, '-') || !readDigits(text, pos, 2, mo) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, d))
        return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't')) return std::nullopt;
    ++pos;
    if (!readDigits(text, pos, 2, h) || !expect(text, pos, ':') || !readDigits(text, pos, 2, mi) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, s))
        return std::nullopt;

    int64_t micros = 0;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Finer than a microsecond is dropped.
            if (digits < 6) micros = micros * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction up to microseconds: ".5" reads as 5 with one digit, then five
        // multiplications by ten give 500000.
        for (size_t i = digits; i < 6; ++i) micros *= 10;
    }

    // A moment without its zone is ambiguous, so the zone is required.
    int64_t offset = 0;
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int oh = 0, om = 0, os = 0;
        if (!readDigits(text, pos, 2, oh)) return std::nullopt;
        // After the hours, the offset may go on as ":mm", ":mm:ss" or plain "mm", or stop there,
        // so "+08:00", "+0800" and "+08" all mean 28800 seconds.
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!readDigits(text, pos, 2, om)) return std::nullopt;
            // The comma expression steps over the colon before the digits are read; once that
            // colon is there, two digits of seconds must follow.
            if (pos < text.size() && text[pos] == ':' && !(++pos, readDigits(text, pos, 2, os)))
                return std::nullopt;
        } else if (pos < text.size() && !readDigits(text, pos, 2, om)) {
            return std::nullopt;
        }
        if (oh > 23 || om > 59 || os > 59) return std::nullopt;
        offset = sign * (oh * 3600 + om * 60 + os);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Checked before the conversion to days, which would otherwise carry a day such as 30 February
    // over into March. Hour 24 and a leap second written as 60 are rejected too.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const auto wall = sys_days{date} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
    // The offset is east of UTC, so it is subtracted: 08:00:00+08:00 becomes 00:00:00 UTC.
    return Instant{wall - seconds{offset}};
}

std::string formatWallClock(local_time<microseconds> local, char separator) {
    // Flooring to the day keeps the time of day non-negative before 1970 as well: one microsecond
    // before the epoch is 1969-12-31 23:59:59.999999.
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> time{local - day};
    char buffer[64];
    int n =
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u%c%02d:%02d:%02d", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), separator,
                      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()));
    std::string out(buffer, static_cast<size_t>(n));
    if (time.subseconds().count() != 0) {
        n = std::snprintf(buffer, sizeof buffer, ".%06lld",
                          static_cast<long long>(time.subseconds().count()));
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::string formatLocalIso8601(const Clock& clock, Instant at) {
    const int64_t offset = clock.utcOffsetSeconds(at);
    const auto local = local_time<microseconds>{(at + seconds{offset}).time_since_epoch()};
    std::string out = formatWallClock(local, 'T');
    // The sign is printed separately from the magnitude, because dividing a small negative offset
    // would lose it. For -1800 the hours are 0 and the minutes 30, giving "-00:30".
    const int64_t magnitude = offset < 0 ? -offset : offset;
    char buffer[32];
    int n =
        std::snprintf(buffer, sizeof buffer, "%c%02lld:%02lld", offset < 0 ? '-' : '+',
                      static_cast<long long>(magnitude / 3600), static_cast<long long>(magnitude / 60 % 60));
    out.append(buffer, static_cast<size_t>(n));
    // Historic zones (local mean time) can be off by seconds as well.
    if (magnitude % 60 != 0) {
        n = std::snprintf(buffer, sizeof buffer, ":%02lld", static_cast<long long>(magnitude % 60));
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace engine
