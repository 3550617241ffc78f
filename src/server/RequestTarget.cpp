/*
 * Checks raw request text byte by byte and decodes nothing. parse refuses unwanted bytes first,
 * then cuts an absolute address down to its path and query, and splits at the question mark. The
 * other checks stand alone: parse does not call wholeEscapes, so a broken escape passes through
 * it.
 */
#include "server/RequestTarget.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace server {
namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The prefix must be in lower case, since only the text's letters are folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return p == (t >= 'A' && t <= 'Z' ? t + 32 : t); });
}

}  // namespace

std::optional<RequestTarget> RequestTarget::parse(std::string_view raw) {
    if (raw.empty() || !std::all_of(raw.begin(), raw.end(), [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u > 0x20 && u < 0x7f;
        })) {
        return std::nullopt;
    }
    if (raw.front() != '/') {
        // The absolute form, which a client must send to a proxy and a server must accept: the scheme
        // and the host go, the path stays ("http://host" alone names "/").
        size_t scheme = startsWithNoCase(raw, "http://") ? 7 : startsWithNoCase(raw, "https://") ? 8 : 0;
        if (scheme == 0) return std::nullopt;
        size_t end = raw.find_first_of("/?#", scheme);
        if (end == scheme) return std::nullopt;  // no host
        std::string_view rest = end == std::string_view::npos ? std::string_view{} : raw.substr(end);
        if (!rest.empty() && rest.front() == '#') return std::nullopt;
        // A rest of "?a=1" becomes "/?a=1"; with its leading slash, the call below skips this
        // branch and recurses no further.
        std::string origin =
            rest.empty() || rest.front() == '?' ? "/" + std::string(rest) : std::string(rest);
        return parse(origin);
    }
    if (raw.find('#') != std::string_view::npos) return std::nullopt;  // a fragment is never sent
    RequestTarget target;
    // Only the first mark splits: "/a?b?c" gives path "/a" and query "b?c".
    size_t mark = raw.find('?');
    target.path = std::string(raw.substr(0, mark));
    if (mark != std::string_view::npos) target.query = std::string(raw.substr(mark + 1));
    return target;
}

bool wholeEscapes(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // For "%4" at the end, i + 2 equals the size, so it fails before a read past the end.
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
        i += 2;
    }
    return true;
}

std::optional<uint64_t> contentLength(std::string_view value) {
    uint64_t length = 0;
    if (value.empty() ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars reports a number beyond 64 bits as an error instead of wrapping it.
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec != std::errc{} || ptr != value.data() + value.size()) return std::nullopt;
    return length;
}

bool isHttpToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= '0' && c <= '9') return true;
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
        // strchr also matches the terminating null, so a zero byte must be ruled out first.
        return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    });
}

}  // namespace server
