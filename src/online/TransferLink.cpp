/*
 * Builds the link that hands a transfer code to the web game, reads the code back out of such a
 * link, and draws text as a QR code in a PNG. No state is kept between calls. The builder copies
 * the code as given while the reader is strict, so only a code within the reader's limits survives
 * the round trip.
 */
#include "online/TransferLink.h"

#include <qrencode.h>

#include <cctype>
#include <memory>

#include "engine/Png.h"

namespace online {

namespace {
// restoreLink spells this path itself, as "play" after its slash, so the two must change together.
constexpr std::string_view kPlayPath = "/play";
constexpr std::string_view kFragment = "#restore=";
constexpr size_t kMaxCode = 64;

bool codeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}
}  // namespace

// A base address with or without its final slash gives the same link. The code is not checked or
// escaped here.
std::string restoreLink(const std::string& baseUrl, const std::string& code) {
    std::string base = baseUrl;
    if (base.empty() || base.back() != '/') base += '/';
    return base + "play" + std::string(kFragment) + code;
}

std::optional<std::string> codeFromRestoreLink(std::string_view link) {
    if (!(link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0)) return std::nullopt;
    // The split leaves the '#' at the start of `after`, which is why kFragment includes it.
    size_t hash = link.find('#');
    if (hash == std::string_view::npos) return std::nullopt;
    std::string_view before = link.substr(0, hash), after = link.substr(hash);
    if (before.find('?') != std::string_view::npos) return std::nullopt;
    if (before.size() < kPlayPath.size() || before.substr(before.size() - kPlayPath.size()) != kPlayPath)
        return std::nullopt;
    if (after.rfind(kFragment, 0) != 0) return std::nullopt;
    std::string_view code = after.substr(kFragment.size());
    if (code.empty() || code.size() > kMaxCode) return std::nullopt;
    for (char c : code)
        if (!codeCharacter(c)) return std::nullopt;
    return std::string(code);
}

std::optional<std::vector<unsigned char>> qrCodePng(const std::string& text, int modulePixels) {
    // Version 0 lets the library pick the smallest symbol that fits. The text goes in as a C
    // string, so it ends at its first NUL.
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                  QRcode_free);
    if (!qr || modulePixels < 1) return std::nullopt;
    // For example, a symbol 21 modules wide at 6 pixels each gives (21 + 8) * 6 = 174 pixels a
    // side.
    const int quiet = 4, modules = qr->width + 2 * quiet, side = modules * modulePixels;
    // Starting with every byte at 255 makes the picture white and opaque, so only dark modules
    // need painting and alpha is never touched.
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4, 255);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x) {
            // Only the lowest bit of a module's byte says whether it is dark; the library uses the
            // other bits for its own marks.
            if (!(qr->data[y * qr->width + x] & 1)) continue;
            for (int py = 0; py < modulePixels; ++py)
                for (int px = 0; px < modulePixels; ++px) {
                    size_t i = (static_cast<size_t>((y + quiet) * modulePixels + py) * side +
                                static_cast<size_t>((x + quiet) * modulePixels + px)) *
                               4;
                    rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
                }
        }
    return engine::encodePng(side, side, rgba);
}

}  // namespace online
