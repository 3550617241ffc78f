// The UTF-8 check against a second, plainly written decoder: both must agree on every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "server/Utf8.h"

namespace {

// Well-formed UTF-8 as the Unicode standard's table 3-7 lists it.
std::optional<size_t> reference(const uint8_t* s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++count) {
        uint8_t b = s[i];
        size_t len;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b <= 0x7F) {
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            // After E0 a second byte below A0 would be an overlong form of a value under 0x800; F0
            // has the same kind of floor at 0x90.
            if (b == 0xE0) lo = 0xA0;
            // ED A0 to ED BF would encode the surrogates D800 to DFFF.
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return std::nullopt;
        }
        // Tested before the continuation bytes are read, so s[i + k] stays inside the input; a
        // sequence cut off by the end is ill-formed.
        if (i + len > n) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            uint8_t c = s[i + k];
            // Only the second byte has a narrowed range; later ones take 80 to BF.
            uint8_t min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
            if (c < min || c > max) return std::nullopt;
        }
        i += len;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto counted = server::utf8::countCodePoints(std::string_view(reinterpret_cast<const char*>(data), size));
    // An empty optional equals only another empty one, so verdict and count must both match.
    if (counted != reference(data, size)) std::abort();
    return 0;
}
