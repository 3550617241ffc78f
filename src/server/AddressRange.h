#pragma once
// An IPv4 or IPv6 address range in CIDR form ("10.0.0.0/8", "::1/128", or a single address), for the
// trusted_proxies setting: only peers inside one of these may name the client in X-Forwarded-For.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class AddressRange {
public:
    // nullopt when text is not an address or address/prefix.
    static std::optional<AddressRange> parse(std::string_view text);
    bool contains(std::string_view address) const;

private:
    bool v6_ = false;
    std::array<uint8_t, 16> bytes_{};
    int prefix_ = 0;
};

// An address in its canonical text form ("::1", "192.0.2.1"; "[::1]" and a v4-mapped v6 address give
// the plain forms; a port after it, "192.0.2.1:5678" or "[2001:db8::1]:443", as some proxies write
// X-Forwarded-For, is left out); nullopt when text is not an IP address.
std::optional<std::string> canonicalAddress(std::string_view text);

// The key one client is counted under by the throttles and the connection cap: an IPv4 address
// itself, an IPv6 address's /64 ("2001:db8:1:2::/64"), since one subscriber line is given a whole
// /64 and may use any address in it.
std::string clientKey(const std::string& address);

// The client a request is for: the peer itself, unless the peer is a trusted proxy; then the right-most
// address in the X-Forwarded-For values (in header order) that is not a trusted proxy. Every proxy
// appends the address it saw, so what lies left of the first untrusted hop was written by the client
// and is not believed. A malformed entry ends the walk at the last trusted hop; empty ones are skipped.
std::string forwardedClient(const std::string& peer, const std::vector<std::string>& forwardedFor,
                            const std::vector<AddressRange>& trusted);

bool inRanges(std::string_view address, const std::vector<AddressRange>& ranges);

}  // namespace server
