/*
 * Writes and reads HTTP date text without using the process locale or time zone. Reading walks one
 * position through the text, part by part, and each scanner moves it on, so the parts must be read
 * in the order they stand. Missing parts travel along as empty optionals until a check returns
 * nullopt. Ranges are checked only once the text has been read, then the fields are joined and
 * shifted to UTC.
 */
#include "base/HttpDate.h"

#include "base/TextScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace base {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string HttpDate::format(std::chrono::system_clock::time_point when) {
    // Floor rather than a cast, so a moment before 1970 also goes to the earlier second: -0.5 s
    // becomes -1, not 0.
    auto seconds = std::chrono::floor<std::chrono::seconds>(when);
    std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday].data(),
                  utc.tm_mday, kMonths[utc.tm_mon].data(), utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

std::optional<std::chrono::sys_seconds> HttpDate::parse(std::string_view text) {
    using namespace std::chrono;
    size_t pos = 0;
    auto skipSpaces = [&] {
        while (pos < text.size() && text[pos] == ' ') ++pos;
    };
    skipSpaces();
    // The weekday is dropped unread, so a wrong one does no harm; without a comma the scan starts
    // at the first non-space.
    if (size_t comma = text.find(','); comma != std::string_view::npos) pos = comma + 1;  // weekday
    skipSpaces();
    auto d = scanNumber(text, pos, 1, 2);
    skipSpaces();
    // The length check guarantees three characters for the month name, which must match kMonths in
    // exact case.
    if (!d || pos + 3 > text.size()) return std::nullopt;
    std::string_view monthName = text.substr(pos, 3);
    unsigned monthNumber = 0;
    for (unsigned i = 0; i < kMonths.size(); ++i)
        if (monthName == kMonths[i]) monthNumber = i + 1;
    if (monthNumber == 0) return std::nullopt;
    pos += 3;
    skipSpaces();
    auto y = scanNumber(text, pos, 4, 4);
    skipSpaces();
    // From here each step runs only if the one before succeeded, so a single test of s covers
    // year, hour, minute and both colons.
    auto h = y ? scanNumber(text, pos, 2, 2) : std::nullopt;
    bool ok = h && scanChar(text, pos, ':');
    auto mi = ok ? scanNumber(text, pos, 2, 2) : std::nullopt;
    ok = mi && scanChar(text, pos, ':');
    auto s = ok ? scanNumber(text, pos, 2, 2) : std::nullopt;
    if (!s) return std::nullopt;
    skipSpaces();
    std::string_view zone = text.substr(pos);
    while (!zone.empty() && zone.back() == ' ') zone.remove_suffix(1);
    int64_t offsetSeconds = 0;
    if (zone == "GMT" || zone == "UT" || zone == "UTC" || zone == "Z") {
        offsetSeconds = 0;
    } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        size_t zp = 1;
        auto zh = scanNumber(zone, zp, 2, 2);
        auto zm = zh ? scanNumber(zone, zp, 2, 2) : std::nullopt;
        if (!zm || *zm > 59) return std::nullopt;
        // The offset is local minus UTC and is subtracted below: "-0530" gives -19800, so 10:00
        // becomes 15:30 UTC.
        offsetSeconds = (zone[0] == '-' ? -1 : 1) * (*zh * 3600 + *zm * 60);
    } else {
        return std::nullopt;
    }
    year_month_day ymd{year{*y}, month{monthNumber}, day{static_cast<unsigned>(*d)}};
    // ok() refuses days such as 31 Feb. Second 60 passes here and is then held to 59.
    if (!ymd.ok() || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
    sys_seconds at =
        sys_days(ymd) + hours(*h) + minutes(*mi) + seconds(std::min(*s, 59)) - seconds(offsetSeconds);
    // The system clock counts nanoseconds in 64 bits (the years 1678 to 2261): a moment beyond that
    // would overflow wherever it meets the clock, so it is no date this program can use.
    if (at < ceil<seconds>(system_clock::time_point::min()) ||
        at > floor<seconds>(system_clock::time_point::max())) {
        return std::nullopt;
    }
    return at;
}

}  // namespace base
