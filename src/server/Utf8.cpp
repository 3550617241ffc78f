/*
 * Decodes the text one sequence at a time and gives up at the first malformed one, so a count
 * always means that the whole text is valid. Empty text counts as 0.
 */
#include "server/Utf8.h"

namespace server::utf8 {

std::optional<size_t> countCodePoints(std::string_view text) {
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t cp;
        if (b < 0x80) {
            length = 1;
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
        } else {
            // A stray continuation byte, or a lead that could only begin an overlong form or a
            // value too large.
            return std::nullopt;
        }
        if (i + length > text.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, so it is overlong. Two-byte forms need no such test:
        // their smallest lead, C2, already gives 0x80.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        i += length;
        ++count;
    }
    return count;
}

}  // namespace server::utf8
