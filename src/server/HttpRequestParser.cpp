/*
 * Turns the bytes at the front of a connection's buffer into one checked request. parse first
 * looks for the empty line that ends the head and reports Incomplete until it is there, while
 * limits on the unfinished head keep the buffer from growing without end. It then splits the head
 * into lines and checks the request line, the headers and any announced body, in that order,
 * stopping at the first error. The parser holds no state between calls: the caller keeps the
 * buffer and scanFrom, and drops the consumed bytes before parsing again.
 */
#include "server/HttpRequestParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace server {
namespace {

constexpr size_t kMaxHeaderCount = 100;
// "GET " and " HTTP/1.1\r\n" around the address.
constexpr size_t kRequestLineOverhead = 32;

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 turns upper case into lower case ('G', 0x47, becomes 'g', 0x67), so one
    // range test serves both.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    // strchr also finds the string's terminating zero, so without the last test a NUL byte would
    // count as a token character.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Searches the comma-separated lists of all Connection headers, ignoring case. For "Upgrade,
// Close" the first round compares "Upgrade", the second "Close" without its blank, which matches
// "close".
bool hasConnectionOption(const HttpRequest& request, std::string_view option) {
    for (const auto& [name, value] : request.headers) {
        if (!headerNameEquals(name, "Connection")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            auto comma = rest.find(',');
            if (headerNameEquals(trimBlanks(rest.substr(0, comma)), option)) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the result over as filled so far, so the fields parsed before the error remain for the
// log. consumed is not set.
HttpParseResult failure(HttpParseResult result, int status, std::string text) {
    result.kind = HttpParseResult::Kind::Error;
    result.errorStatus = status;
    result.errorText = std::move(text);
    return result;
}

}  // namespace

std::string HttpRequestParser::decodePath(std::string_view target) {
    std::string_view raw = target.substr(0, target.find('?'));
    std::string path;
    path.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        int high = 0, low = 0;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. The bound demands both digits inside the path, so
        // "/a%2" stays as sent. Output is not decoded again: "%2541" becomes "%41".
        if (raw[i] == '%' && i + 2 < raw.size() && (high = hexValue(raw[i + 1])) >= 0 &&
            (low = hexValue(raw[i + 2])) >= 0) {
            path.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            path.push_back(raw[i]);
        }
    }
    return path;
}

// scanFrom is an offset into this same buffer: start it at 0 for a new request, and pass it back
// unchanged while bytes are only appended.
HttpParseResult HttpRequestParser::parse(std::string_view buffer, size_t& scanFrom) const {
    HttpParseResult result;
    // With maxRequestBytes_ at 8192, lineLimit is 8224 and headLimit 8224 + 8192 + 200 + 4 =
    // 16620. These bound an unfinished head; the exact limits on address and headers are checked
    // once it is complete.
    const size_t lineLimit = maxRequestBytes_ + kRequestLineOverhead;
    const size_t headLimit = lineLimit + maxRequestBytes_ + kMaxHeaderCount * 2 + 4;

    // Blank lines before a request are allowed (some clients send a CRLF after a body); skip them.
    size_t start = 0;
    while (start < buffer.size() && (buffer[start] == '\r' || buffer[start] == '\n')) ++start;
    if (start > 0 && start == buffer.size()) {
        result.consumed = start;  // nothing but blank lines so far
        return result;
    }

    // The head ends at the first empty line: "\n\n" or "\n\r\n".
    size_t end = std::string_view::npos;
    for (size_t i = std::max(scanFrom, start); i < buffer.size(); ++i) {
        if (buffer[i] != '\n') continue;
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n') {
            end = i + 2;
            break;
        }
        if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') {
            end = i + 3;
            break;
        }
    }
    if (end == std::string_view::npos) {
        // Keep the last two bytes for the next look: the empty line may be split across reads.
        scanFrom = buffer.size() > 2 ? buffer.size() - 2 : 0;
        size_t firstLine = buffer.find('\n', start);
        // Without a newline so far, everything received belongs to the request line, so the
        // address is what is too long. Once that line has ended, the excess is put down to the
        // headers (431).
        if (firstLine == std::string_view::npos && buffer.size() - start > lineLimit) {
            return failure(std::move(result), 414, "request address too long");
        }
        if (buffer.size() - start > headLimit)
            return failure(std::move(result), 431, "request headers too large");
        return result;
    }
    // The caller will drop this head, so an old offset would make the search skip the start of the
    // next request.
    scanFrom = 0;

    std::string_view head = buffer.substr(start, end - start);
    std::vector<std::string_view> lines;
    // The head ends with a newline, so find succeeds in each round and newline + 1 cannot wrap
    // around. Lines may end in CRLF or a bare LF.
    while (!head.empty()) {
        size_t newline = head.find('\n');
        std::string_view line = head.substr(0, newline);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        head.remove_prefix(newline + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return failure(std::move(result), 400, "bad request");

    // The request line: METHOD SP TARGET SP HTTP/1.x
    std::string_view line = lines[0];
    // Splitting at the first and last space leaves any extra space inside the target, where the
    // character check refuses it: "GET /a b HTTP/1.1" gives the target "/a b" and a 400.
    size_t firstSpace = line.find(' ');
    size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        if (line.size() > lineLimit) return failure(std::move(result), 414, "request address too long");
        return failure(std::move(result), 400, "bad request");
    }
    std::string_view method = line.substr(0, firstSpace);
    std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = line.substr(lastSpace + 1);
    if (!isToken(method)) return failure(std::move(result), 400, "bad request");
    result.request.method = std::string(method);
    if (target.size() > maxRequestBytes_) return failure(std::move(result), 414, "request address too long");
    if (target.empty() || target.front() != '/' || !std::all_of(target.begin(), target.end(), [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u > 0x20 && u < 0x7f;
        })) {
        return failure(std::move(result), 400, "bad request");
    }
    result.request.target = std::string(target);
    result.request.path = decodePath(target);
    auto mark = target.find('?');
    if (mark != std::string_view::npos) result.request.query = std::string(target.substr(mark + 1));
    if (version == "HTTP/1.1") {
        result.request.minorVersion = 1;
    } else if (version == "HTTP/1.0") {
        result.request.minorVersion = 0;
    } else if (version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[6] == '.' &&
               std::isdigit(static_cast<unsigned char>(version[5])) &&
               std::isdigit(static_cast<unsigned char>(version[7]))) {
        return failure(std::move(result), 505, "HTTP version not supported");
    } else {
        return failure(std::move(result), 400, "bad request");
    }

    size_t headerBytes = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view field = lines[i];
        // Two bytes are counted for the line ending, even if it was a bare LF.
        headerBytes += field.size() + 2;
        if (headerBytes > maxRequestBytes_ || result.request.headers.size() >= kMaxHeaderCount) {
            return failure(std::move(result), 431, "request headers too large");
        }
        size_t colon = field.find(':');
        // A line starting with a blank is an obsolete continuation; a name with a blank before the
        // colon is how request smuggling starts. Both are refused.
        if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) {
            return failure(std::move(result), 400, "bad request");
        }
        std::string_view value = trimBlanks(field.substr(colon + 1));
        // Bytes from 0x80 up pass, so a value need not be ASCII or valid UTF-8.
        if (!std::all_of(value.begin(), value.end(), [](char c) {
                auto u = static_cast<unsigned char>(c);
                return u == '\t' || (u >= 0x20 && u != 0x7f);
            })) {
            return failure(std::move(result), 400, "bad request");
        }
        result.request.headers.emplace_back(std::string(field.substr(0, colon)), std::string(value));
    }

    // No endpoint takes a body; one that is announced is refused, not read.
    for (const auto& [name, value] : result.request.headers) {
        if (headerNameEquals(name, "Transfer-Encoding")) {
            return failure(std::move(result), 413, "request body not accepted");
        }
        // "Content-Length: 0" is accepted, since no body bytes follow.
        if (headerNameEquals(name, "Content-Length")) {
            uint64_t length = 0;
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The whole value must be digits: "5, 5" stops at the comma, "+5" does not parse and a
            // number beyond 64 bits sets ec, so each gets 400.
            if (value.empty() || ec != std::errc{} || ptr != value.data() + value.size()) {
                return failure(std::move(result), 400, "bad request");
            }
            if (length > 0) return failure(std::move(result), 413, "request body not accepted");
        }
    }

    result.kind = HttpParseResult::Kind::Complete;
    // end counts from the start of the buffer, so skipped blank lines are dropped together with
    // the head.
    result.consumed = end;
    // HTTP/1.1 keeps the connection unless the client says "close"; HTTP/1.0 closes it unless the
    // client asks for "keep-alive".
    result.keepAlive = result.request.minorVersion == 1 ? !hasConnectionOption(result.request, "close")
                                                        : hasConnectionOption(result.request, "keep-alive");
    return result;
}

}  // namespace server
