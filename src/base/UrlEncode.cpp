/*
 * Escapes text one byte at a time, so a two-byte UTF-8 character comes out as two separate
 * escapes.
 */
#include "base/UrlEncode.h"

namespace base {

std::string urlEncode(std::string_view text) {
    static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Made unsigned so that byte 0xE3 compares as 227 and gives kHex the indexes 14 and 3.
        auto byte = static_cast<unsigned char>(ch);
        if (byte == ' ') {
            out += '+';
        } else if (byte < 32 || byte > 126 || kReserved.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace base
