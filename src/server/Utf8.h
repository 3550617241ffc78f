#pragma once
// UTF-8 checks for texts that come from outside: the pet's name and the operator's notices.
#include <cstddef>
#include <optional>
#include <string_view>

namespace server::utf8 {

// The number of code points when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF); nullopt otherwise.
std::optional<size_t> countCodePoints(std::string_view text);

}  // namespace server::utf8
