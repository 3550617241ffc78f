/*
 * Makes, reads back and formats transfer codes. generate and normalize both yield the canonical
 * form, so a typed code can be compared with a generated one; display is for showing only.
 */
#include "server/TransferCode.h"

#include "server/SecureRandom.h"

namespace server {

std::string TransferCode::generate() {
    // Rejection sampling keeps every letter equally likely: only bytes below the largest multiple of
    // the alphabet size are used.
    constexpr unsigned limit = 256 - 256 % ALPHABET.size();
    std::string code;
    code.reserve(LENGTH);
    unsigned char pool[32];
    while (code.size() < LENGTH) {
        SecureRandom::fill(pool, sizeof pool);
        for (unsigned char b : pool) {
            // With 30 letters the limit is 256 - 16 = 240, so each letter stands for exactly 8
            // byte values; 240 to 255 are dropped. If a pool runs short, the outer loop fills it
            // again.
            if (b >= limit) continue;
            code.push_back(ALPHABET[b % ALPHABET.size()]);
            if (code.size() == LENGTH) break;
        }
    }
    return code;
}

std::optional<std::string> TransferCode::normalize(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (ALPHABET.find(c) == std::string_view::npos) return std::nullopt;
        // A thirteenth letter is refused at once, so code never outgrows LENGTH.
        if (code.size() == LENGTH) return std::nullopt;
        code.push_back(c);
    }
    if (code.size() != LENGTH) return std::nullopt;
    return code;
}

std::string TransferCode::display(std::string_view canonical) {
    std::string out;
    for (size_t i = 0; i < canonical.size(); ++i) {
        if (i > 0 && i % GROUP == 0) out.push_back('-');
        out.push_back(canonical[i]);
    }
    return out;
}

}  // namespace server
