/*
 * Judges by its characters alone whether a text is a complete web address; nothing is looked up or
 * opened. isWebAddress peels the text from the left: scheme, then authority (user information,
 * host, port), then path, query and fragment. The pieces after the scheme go to madeOf, isHost or
 * isPort, with the extra characters that piece allows, and one refusal refuses the whole.
 */
#include "online/OnlineText.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace online {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Every character of `part` is unreserved, a sub-delimiter, one of `extra`, or the start of a
// percent escape with two hex digits.
bool madeOf(std::string_view part, std::string_view extra) {
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '%') {
            // An escape needs two characters after the "%": in "%4" i + 2 equals the size and is
            // refused, while "%41" passes and the loop skips its digits.
            if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        // An IPv6 literal (the only kind of bracketed host a browser opens).
        if (host.size() < 4 || host.back() != ']') return false;
        std::string inside(host.substr(1, host.size() - 2));
        unsigned char parsed[16];
        // The character test also refuses an embedded NUL, at which c_str() would end the text
        // early and let inet_pton judge only part of it.
        return inside.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos &&
               inet_pton(AF_INET6, inside.c_str(), parsed) == 1;
    }
    return madeOf(host, "");
}

bool isPort(std::string_view port) {
    // At most five digits reach std::stoi, so it cannot overflow; an empty port is accepted before
    // std::stoi, which would throw on it.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return false;
    return port.empty() || std::stoi(std::string(port)) <= 65535;
}

}  // namespace

bool isWebAddress(std::string_view address) {
    if (address.size() > kMaxWebAddressBytes) return false;
    std::string head(address.substr(0, 8));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t start;
    if (head.rfind("https://", 0) == 0)
        start = 8;
    else if (head.rfind("http://", 0) == 0)
        start = 7;
    else
        return false;
    std::string_view rest = address.substr(start);
    // The authority runs to the first "/", "?" or "#".
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // Splits at the last "@"; an earlier one stays in the user information and is refused there,
    // as only ":" is allowed extra.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        if (!madeOf(authority.substr(0, at), ":")) return false;
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority, port;
    // In "[::1]" a "]" follows the last colon, so that colon belongs to the address; in "[::1]:80"
    // none does, and the port is 80.
    if (const size_t colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (!isHost(host) || !isPort(port)) return false;
    // Path, then query, then fragment: "?" may appear again inside the query and the fragment, "#"
    // only once.
    const size_t hash = tail.find('#');
    std::string_view beforeHash = tail.substr(0, hash);
    if (hash != std::string_view::npos && !madeOf(tail.substr(hash + 1), ":@/?")) return false;
    const size_t question = beforeHash.find('?');
    if (question != std::string_view::npos && !madeOf(beforeHash.substr(question + 1), ":@/?")) return false;
    return madeOf(beforeHash.substr(0, question), ":@/");
}

std::string withoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace online
