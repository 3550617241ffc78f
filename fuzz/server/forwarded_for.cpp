// X-Forwarded-For from a trusted proxy (entries with or without a port): any header gives either the
// peer or a canonical address, whose throttle key is the address or an IPv6 /64.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/AddressRange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<server::AddressRange> trusted = {*server::AddressRange::parse("10.0.0.0/8"),
                                                              *server::AddressRange::parse("fd00::/8")};
    std::string text(reinterpret_cast<const char*>(data), size);
    // The text is also tried as a range, as the trusted_proxies setting would read it.
    if (auto range = server::AddressRange::parse(text)) range->contains("10.1.2.3");
    std::string client = server::forwardedClient("10.0.0.1", {text}, trusted);
    if (client != "10.0.0.1") {
        auto canonical = server::canonicalAddress(client);
        if (!canonical || *canonical != client) std::abort();
        std::string key = server::clientKey(client);
        if (key != client && (key.size() < 4 || key.substr(key.size() - 3) != "/64")) std::abort();
    }
    return 0;
}
