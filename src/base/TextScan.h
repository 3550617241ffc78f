#pragma once
// Small scanners for the fixed-form dates the game and the server read (HTTP dates, short dates,
// clock times): each reads at `pos` and moves it past what it read.
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>

namespace base {

// Reads an unsigned decimal of minDigits..maxDigits digits at `pos`.
inline std::optional<int> scanNumber(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits) {
    size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[pos])))
        value = value * 10 + (text[pos++] - '0');
    if (pos - start < minDigits) return std::nullopt;
    return value;
}

// Steps over the character c at `pos`; false when another one (or nothing) stands there.
inline bool scanChar(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace base
