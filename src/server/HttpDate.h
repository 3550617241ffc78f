#pragma once
// The HTTP date form (RFC 1123, always GMT), e.g. "Sun, 06 Nov 1994 08:49:37 GMT". Every answer of
// the server carries it in its "Date" header; the game's network clock reads nothing else.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class HttpDate {
  public:
    static std::string format(std::chrono::system_clock::time_point when);
    // Parses the same form back (tests and tools); nullopt when the text is not in it.
    static std::optional<std::chrono::system_clock::time_point> parse(std::string_view text);
};

}  // namespace server
