#pragma once
// Small text rules shared by the requests to the developer's server (their query values are
// encoded by base::urlEncode).
#include <cstddef>
#include <string>
#include <string_view>

namespace online {

// The longest address the game opens in the browser.
inline constexpr size_t kMaxWebAddressBytes = 2048;

// Whether the whole of `address` is one valid absolute http:// or https:// URL (scheme in any case)
// of at most kMaxWebAddressBytes: a host (a name, an IPv4 address or a bracketed IPv6 address),
// optionally user information and a port up to 65535, then a path, query and fragment made only of
// the characters a URL may hold, each "%" followed by two hex digits. No space, control character,
// non-ASCII byte or other stray character anywhere, not even at either end.
bool isWebAddress(std::string_view address);

// Without carriage returns and line feeds.
std::string withoutLineBreaks(std::string_view text);

}  // namespace online
