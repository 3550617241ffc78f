#pragma once
// The HTTP date form (RFC 1123), e.g. "Sun, 06 Nov 1994 08:49:37 GMT". The server stamps every answer
// with it in its "Date" header; the game's network clock reads that header and nothing else.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace base {

class HttpDate {
public:
    // Always GMT, whole seconds.
    static std::string format(std::chrono::system_clock::time_point when);
    // Reads the form back as servers in the wild send it: the weekday may be missing, the zone is
    // GMT, UT, UTC, Z or a numeric "+hhmm"/"-hhmm"; a leap second counts as :59. Nullopt for any
    // other text, an impossible date, or a moment the system clock cannot hold (before 1678, after 2261).
    static std::optional<std::chrono::sys_seconds> parse(std::string_view text);
};

}  // namespace base
