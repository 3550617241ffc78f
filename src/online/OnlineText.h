#pragma once
// Small text rules shared by the requests to the developer's server (their query values are
// encoded by base::urlEncode).
#include <string>
#include <string_view>

namespace online {

// An absolute http:// or https:// address (scheme in any case) with something after the scheme.
bool isWebAddress(std::string_view address);

// Without carriage returns and line feeds.
std::string withoutLineBreaks(std::string_view text);

}  // namespace online
