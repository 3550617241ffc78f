#pragma once
// Query-value encoding of the game's web requests (to the developer's server and the analytics
// endpoint), from the UTF-8 bytes: a space becomes "+"; a byte below 32 or above 126, or one of the
// reserved characters @&;:<>=?"'/\!#%+$,{}|^[]` becomes "%" and two lower-case hex digits; every
// other byte stays.
#include <string>
#include <string_view>

namespace base {

std::string urlEncode(std::string_view text);

}  // namespace base
