/*
 * Turns a time point into the fixed HTTP date text and back, both ways through the same English
 * month table and in UTC whole seconds.
 */
#include "server/HttpDate.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace server {
namespace {

// Indexed by tm_wday and tm_mon, which count from 0 for Sunday and January. Spelled out here so
// that the locale cannot change them.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string HttpDate::format(std::chrono::system_clock::time_point when) {
    // Fractions go down to the earlier second, also before 1970: -0.5 s becomes -1.
    auto seconds = std::chrono::floor<std::chrono::seconds>(when);
    std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::optional<std::chrono::system_clock::time_point> HttpDate::parse(std::string_view text) {
    std::string s(text);
    char day[4] = {}, month[4] = {}, zone[4] = {};
    int mday = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n is not counted among the 8 conversions; it stores how far the scan got, so text after
    // "GMT" makes used differ from the size.
    if (std::sscanf(s.c_str(), "%3[A-Za-z], %d %3[A-Za-z] %d %d:%d:%d %3[A-Z]%n", day, &mday, month, &year,
                    &hour, &minute, &second, zone, &used) != 8 ||
        static_cast<size_t>(used) != s.size() || std::strcmp(zone, "GMT") != 0 || std::strlen(day) != 3) {
        return std::nullopt;
    }
    int mon = -1;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(month, kMonths[i]) == 0) mon = i;
    if (mon < 0) return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(mon + 1)},
                       std::chrono::day{static_cast<unsigned>(mday)}};
    // ok() refuses days such as 31 Feb. Second 60 is let through for leap seconds: 23:59:60
    // becomes 00:00:00 of the next day.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    return sys_days{ymd} + hours{hour} + minutes{minute} + seconds{second};
}

}  // namespace server
