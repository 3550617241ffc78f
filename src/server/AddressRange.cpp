/*
 * Reads IP addresses and CIDR ranges from text, tests one against the other, and works out which
 * client a proxied request came from. All of it rests on parseAddress(), which turns text into a
 * family flag and raw bytes in network order, folding v4-mapped IPv6 into IPv4, so that
 * comparisons work on bytes and not on spelling. forwardedClient() walks the proxy header from the
 * right, using canonicalAddress() to normalise each hop and inRanges() to decide whether to go on.
 * The parsers answer malformed text with nullopt, and contains() with false.
 */
#include "server/AddressRange.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace server {
namespace {

struct Parsed {
    bool v6;
    std::array<uint8_t, 16> bytes;
};

std::optional<Parsed> parseAddress(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
    // inet_pton needs a null-terminated string, which a string_view does not promise.
    std::string s(text);
    Parsed p{false, {}};
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        std::memcpy(p.bytes.data(), &v4, 4);
        return p;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            std::memcpy(p.bytes.data(), &v6.s6_addr[12], 4);
            return p;
        }
        p.v6 = true;
        std::memcpy(p.bytes.data(), &v6, 16);
        return p;
    }
    return std::nullopt;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<AddressRange> AddressRange::parse(std::string_view text) {
    auto slash = text.find('/');
    auto address = parseAddress(text.substr(0, slash));
    if (!address) return std::nullopt;
    AddressRange range;
    range.v6_ = address->v6;
    range.bytes_ = address->bytes;
    // The limit follows the family after folding, so a v4-mapped address takes a prefix of at most
    // 32. Without a slash the whole address counts, which makes a range of one.
    int maxPrefix = range.v6_ ? 128 : 32;
    range.prefix_ = maxPrefix;
    if (slash != std::string_view::npos) {
        std::string_view digits = text.substr(slash + 1);
        int prefix = -1;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || prefix < 0 ||
            prefix > maxPrefix) {
            return std::nullopt;
        }
        range.prefix_ = prefix;
    }
    return range;
}

bool AddressRange::contains(std::string_view text) const {
    auto address = parseAddress(text);
    if (!address || address->v6 != v6_) return false;
    int whole = prefix_ / 8, rest = prefix_ % 8;
    if (std::memcmp(address->bytes.data(), bytes_.data(), static_cast<size_t>(whole)) != 0) return false;
    if (rest == 0) return true;
    auto mask = static_cast<uint8_t>(0xff << (8 - rest));
    return (address->bytes[static_cast<size_t>(whole)] & mask) == (bytes_[static_cast<size_t>(whole)] & mask);
}

// "1.2.3.4:5678" and "[v6]:443" without the port; anything else as it is.
std::string_view withoutPort(std::string_view text) {
    auto isPort = [](std::string_view digits) {
        return !digits.empty() && digits.size() <= 5 &&
               digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("]:");
        if (close != std::string_view::npos && isPort(text.substr(close + 2)))
            return text.substr(0, close + 1);
        return text;
    }
    auto colon = text.find(':');
    if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos &&
        isPort(text.substr(colon + 1))) {
        return text.substr(0, colon);  // one colon: IPv4 and a port (an IPv6 address has two or more)
    }
    return text;
}

std::optional<std::string> canonicalAddress(std::string_view text) {
    auto address = parseAddress(withoutPort(trim(text)));
    if (!address) return std::nullopt;
    char out[INET6_ADDRSTRLEN];
    inet_ntop(address->v6 ? AF_INET6 : AF_INET, address->bytes.data(), out, sizeof out);
    return std::string(out);
}

std::string clientKey(const std::string& address) {
    auto parsed = parseAddress(address);
    if (!parsed || !parsed->v6) return address;
    std::fill(parsed->bytes.begin() + 8, parsed->bytes.end(), 0);
    char out[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, parsed->bytes.data(), out, sizeof out);
    return std::string(out) + "/64";
}

bool inRanges(std::string_view address, const std::vector<AddressRange>& ranges) {
    for (const auto& range : ranges)
        if (range.contains(address)) return true;
    return false;
}

std::string forwardedClient(const std::string& peer, const std::vector<std::string>& forwardedFor,
                            const std::vector<AddressRange>& trusted) {
    if (!inRanges(peer, trusted)) return peer;
    // The views point into the strings of forwardedFor, which outlive this walk.
    std::vector<std::string_view> hops;
    for (const std::string& value : forwardedFor) {
        std::string_view rest = value;
        while (true) {
            auto comma = rest.find(',');
            std::string_view hop = trim(rest.substr(0, comma));
            if (!hop.empty()) hops.push_back(hop);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    std::string client = peer;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        auto address = canonicalAddress(*hop);
        if (!address) break;
        client = *address;
        if (!inRanges(client, trusted)) break;
    }
    return client;
}

}  // namespace server
