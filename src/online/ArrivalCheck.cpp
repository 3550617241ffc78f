/*
 * Judges a name, a moment or an id without changing it and keeps nothing between calls. The two
 * checks that can fail in several ways answer the reason as text, the id check just true or false.
 * A name is decoded one code point at a time, and the first failure ends the check.
 */
#include "online/ArrivalCheck.h"

#include <chrono>

#include "engine/BinaryDate.h"
#include "engine/Clock.h"

namespace online {

namespace {

// The next code point of well-formed UTF-8 at `pos` (advanced past it), or nullopt.
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must make sure pos is inside the text; it moves only when a whole character was
    // decoded.
    const unsigned char lead = byte(pos);
    size_t length;
    char32_t cp;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        // Reached by a stray continuation byte (0x80 to 0xBF), by 0xC0 and 0xC1, and by 0xF5 and
        // above.
        return std::nullopt;
    }
    if (pos + length > text.size()) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and anything past U+10FFFF are not UTF-8.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes need, and is
    // refused.
    if (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
    pos += length;
    return cp;
}

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Embeddings and overrides (LRE RLE PDF LRO RLO), isolates (LRI RLI FSI PDI) and the marks that
// steer the direction of what follows (LRM RLM ALM).
bool isDirectionControl(char32_t cp) {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
           cp == 0x061C;
}

}  // namespace

std::optional<std::string> petNameProblem(std::string_view name) {
    size_t characters = 0;
    for (size_t pos = 0; pos < name.size();) {
        // Counted before decoding, so a huge name is given up at its 65th code point. An empty
        // name never enters the loop and passes.
        if (++characters > kMaxPetNameCharacters)
            return "the name is longer than " + std::to_string(kMaxPetNameCharacters) + " characters";
        auto cp = nextCodePoint(name, pos);
        if (!cp) return std::string("the name is not valid UTF-8");
        if (isControl(*cp)) return std::string("the name holds a control character");
        if (isDirectionControl(*cp)) return std::string("the name holds a text-direction control character");
    }
    return std::nullopt;
}

std::optional<std::string> adoptionMomentProblem(const engine::Clock& clock, int64_t binaryDate) {
    using namespace std::chrono;
    // Comes first because the decoding below relies on a valid value.
    if (!engine::isValidBinaryDate(clock, binaryDate)) return std::string("the moment is not a binary date");
    const engine::Instant at = engine::decodeBinaryDate(binaryDate);
    const engine::Instant earliest = sys_days{year{2000} / January / 1};
    if (at < earliest) return std::string("the moment lies before 2000-01-01");
    // Exactly one day ahead is still accepted.
    if (at > clock.now() + days{1}) return std::string("the moment lies more than a day ahead of now");
    return std::nullopt;
}

bool isShortNoticeId(std::string_view id) {
    // Counts bytes, not characters; an empty id passes.
    return id.size() <= kMaxNoticeIdBytes;
}

}  // namespace online
