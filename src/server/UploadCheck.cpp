/*
 * Checks an upload's name first and its date text second, and returns the first problem found. The
 * name is decoded without validation, so it must already be well-formed UTF-8. An empty name
 * passes here.
 */
#include "server/UploadCheck.h"

#include <charconv>

namespace server {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;
constexpr int64_t kUnix2000 = 946684800;  // 2000-01-01T00:00:00Z
constexpr int64_t kDay = 86400;

// Code points of `text`, which the handler has found to be well-formed UTF-8.
template <class Each>
void forEachCodePoint(std::string_view text, Each each) {
    for (size_t pos = 0; pos < text.size();) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        // The lead byte alone decides the length; this holds only for valid input. The bound in
        // the loop below still keeps a cut-off sequence from reading past the end.
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1   ? lead
                      : length == 2 ? (lead & 0x1F)
                      : length == 3 ? (lead & 0x0F)
                                    : (lead & 0x07);
        for (size_t i = 1; i < length && pos + i < text.size(); ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        pos += length;
        if (!each(cp)) return;
    }
}

}  // namespace

std::optional<std::string> uploadProblem(std::string_view name, std::string_view dateText,
                                         int64_t nowSeconds) {
    std::optional<std::string> problem;
    forEachCodePoint(name, [&](char32_t cp) {
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            problem = "name holds a control character";
        else if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
                 cp == 0x200F || cp == 0x061C)
            problem = "name holds a text-direction control character";
        // Returning false ends the walk at the first bad character.
        return !problem;
    });
    if (problem) return problem;

    int64_t binary = 0;
    // A minus sign is accepted, as a value with bit 63 set is negative. The whole text must be
    // used up, so "12x" and an empty text are refused.
    auto [end, ec] = std::from_chars(dateText.data(), dateText.data() + dateText.size(), binary);
    if (ec != std::errc{} || end != dateText.data() + dateText.size())
        return "date_text is not a signed 64-bit integer";
    // Drops the two top bits, which are not part of the tick count.
    const int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(binary) & ((uint64_t{1} << 62) - 1));
    // 630822816000000000 ticks give 946684800, the earliest second accepted.
    const int64_t unixSeconds = (ticks - kTicksAtUnixEpoch) / kTicksPerSecond;
    if (unixSeconds < kUnix2000 || unixSeconds > nowSeconds + kDay)
        return "date_text lies outside 2000-01-01 .. one day from now";
    return std::nullopt;
}

}  // namespace server
