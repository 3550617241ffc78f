#pragma once
// Small text rules shared by the requests to the developer's server.
#include <string>
#include <string_view>

namespace online {

// Query-value encoding of the game's requests, from the UTF-8 bytes: a space becomes "+"; a byte
// below 32 or above 126, or one of the reserved characters @&;:<>=?"'/\!#%+$,{}|^[]` becomes "%"
// and two lower-case hex digits; every other byte stays.
std::string urlEncode(std::string_view text);

// An absolute http:// or https:// address (scheme in any case) with something after the scheme.
bool isWebAddress(std::string_view address);

// Without carriage returns and line feeds.
std::string withoutLineBreaks(std::string_view text);

}  // namespace online
