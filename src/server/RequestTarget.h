#pragma once
// The few checks of a request that the HTTP library leaves to us, on the bytes as the client sent
// them: the request address in origin form ("/path?query", or the absolute form
// "http://host/path?query" reduced to it), with only visible ASCII in it; percent escapes in the query
// that are whole (the game encodes every byte it escapes as "%xx", so a broken one is a broken client,
// answered 400 rather than guessed at); Content-Length values; header names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct RequestTarget {
    std::string path;   // still percent-encoded
    std::string query;  // after "?", still encoded ("" when there is none)

    // nullopt when `raw` is neither origin nor absolute form, or holds a blank, a control character
    // or a byte outside ASCII.
    static std::optional<RequestTarget> parse(std::string_view raw);
};

// Every "%" is followed by two hex digits.
bool wholeEscapes(std::string_view text);
// A Content-Length value: decimal digits only; nullopt otherwise (or beyond 64 bits).
std::optional<uint64_t> contentLength(std::string_view value);
// An HTTP token (a method, a header name).
bool isHttpToken(std::string_view text);

}  // namespace server
