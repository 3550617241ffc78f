#include "engine/BinaryDate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace engine {

using namespace std::chrono;

namespace {

using Ticks = duration<int64_t, std::ratio<1, 10000000>>;

constexpr uint64_t kLocalKindBit = uint64_t{1} << 63;
constexpr int64_t kTicksCeiling = int64_t{1} << 62;  // the 62-bit tick field wraps here
constexpr int64_t kTickMask = kTicksCeiling - 1;
constexpr int64_t kTicksPerDay = 864000000000;

int64_t utcTicksOf(Instant at) {
    // Keep the multiplication in range; anything this far out is clamped to years 1..9999 anyway.
    constexpr int64_t kMinMicros = -kTicksAtUnixEpoch / 10 - 2 * kTicksPerDay / 10;
    constexpr int64_t kMaxMicros = (kMaxDateTicks - kTicksAtUnixEpoch) / 10 + 2 * kTicksPerDay / 10;
    const int64_t micros = std::clamp<int64_t>(at.time_since_epoch().count(), kMinMicros, kMaxMicros);
    return micros * 10 + kTicksAtUnixEpoch;
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

int64_t toBinaryDate(Instant utc, int64_t utcOffsetSeconds) {
    const int64_t offsetTicks = utcOffsetSeconds * kTicksPerSecond;
    const int64_t localTicks = std::clamp<int64_t>(utcTicksOf(utc) + offsetTicks, 0, kMaxDateTicks);
    int64_t ticks = localTicks - offsetTicks;
    // A local time just after 0001-01-01 east of UTC is a UTC instant before it: that wraps.
    if (ticks < 0) ticks += kTicksCeiling;
    return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTickMask) | kLocalKindBit);
}

std::string binaryDateText(const Clock& clock, Instant at) {
    return std::to_string(toBinaryDate(at, clock.utcOffsetSeconds(at)));
}

std::optional<int64_t> parseBinaryDateText(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // from_chars takes a '-' itself but nothing else before the digits.
    const size_t firstDigit = !plus && !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= firstDigit || text[firstDigit] < '0' || text[firstDigit] > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Instant decodeBinaryDate(int64_t binary) {
    int64_t ticks = binary & kTickMask;
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    return Instant{floor<microseconds>(Ticks{ticks - kTicksAtUnixEpoch})};
}

bool isValidBinaryDate(const Clock& clock, int64_t binary) {
    const Instant at = decodeBinaryDate(binary);
    const int64_t localTicks = utcTicksOf(at) + clock.utcOffsetSeconds(at) * kTicksPerSecond;
    return localTicks >= 0 && localTicks <= kMaxDateTicks;
}

LocalTime toLocalWallClock(const Clock& clock, Instant at) {
    return LocalTime{at.time_since_epoch() + seconds{clock.utcOffsetSeconds(at)}};
}

double elapsedSeconds(const Clock& clock, Instant from) {
    // Now is read first, then the stored moment, the same order every caller relies on.
    const LocalTime now = toLocalWallClock(clock, clock.now());
    const LocalTime then = toLocalWallClock(clock, from);
    return duration<double>(now - then).count();
}

std::string localTimeText(LocalTime local) {
    return formatWallClock(local, ' ');
}

}  // namespace engine
