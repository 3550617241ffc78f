#include "server/CrossOrigin.h"

#include <algorithm>

namespace server {

std::vector<std::pair<std::string, std::string>> crossOriginHeaders(const std::vector<std::string>& allowed,
                                                                    const std::string& origin) {
    if (origin.empty() || allowed.empty()) return {};
    bool any = std::find(allowed.begin(), allowed.end(), "*") != allowed.end();
    if (!any && std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) return {};
    // The network clock reads Date, a throttled restore says when to retry.
    return {{"Access-Control-Allow-Origin", any ? "*" : origin},
            {"Access-Control-Expose-Headers", "Date, Retry-After"},
            {"Vary", "Origin"}};
}

}  // namespace server
