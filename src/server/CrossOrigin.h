#pragma once
// Answers for pages of another origin: the web game served from elsewhere (its server.baseUrl
// naming this server) may read this server's answers when its origin is in the config's
// "cors_origins" ("*" allows every origin). The game's requests are plain GETs, so no preflight
// comes; the answers name the allowed origin and let the page read the headers the game uses.
#include <string>
#include <utility>
#include <vector>

namespace server {

// The headers to add to an answer for a request with this Origin header ("" when absent); none when
// the origin is not allowed.
std::vector<std::pair<std::string, std::string>> crossOriginHeaders(const std::vector<std::string>& allowed,
                                                                    const std::string& origin);

}  // namespace server
