#pragma once
// Floating-point to integer conversions that are defined for every input. Converting a float or
// double whose value (after dropping the fraction) does not fit the integer type, or that is not a
// number, is undefined behaviour in C++: with a setting of 1e20 or a computed size of infinity the
// program may do anything. Every such conversion in the game goes through one of these: the range is
// checked first, and what happens outside it is chosen here rather than left to the machine.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace engine {

// Whether `value` truncated toward zero fits `Int` (false for NaN and the infinities).
template <class Int>
constexpr bool fitsWhenTruncated(double value) {
    static_assert(std::is_integral_v<Int>);
    // 2^digits is exact in a double for every integer type up to 64 bits.
    const double limit = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if constexpr (std::is_signed_v<Int>)
        return value >= -limit && value < limit;
    else
        return value > -1.0 && value < limit;
}

// `value` truncated toward zero, or nothing when it does not fit `Int` or is not a number.
template <class Int>
constexpr std::optional<Int> truncatedTo(double value) {
    if (!fitsWhenTruncated<Int>(value)) return std::nullopt;
    return static_cast<Int>(value);
}

// `value` truncated toward zero and held within `Int`'s range; a NaN gives `ifNaN`.
template <class Int>
Int clampedTo(double value, Int ifNaN = 0) {
    if (std::isnan(value)) return ifNaN;
    if (fitsWhenTruncated<Int>(value)) return static_cast<Int>(value);
    return value > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

// The nearest integer (halves away from zero, as std::lround), held within `Int`'s range; a NaN
// gives `ifNaN`.
template <class Int>
Int roundedTo(double value, Int ifNaN = 0) {
    if (std::isnan(value)) return ifNaN;
    return clampedTo<Int>(std::round(value), ifNaN);
}

// The largest integer not above / the smallest not below `value`, held within `Int`'s range; a NaN
// gives `ifNaN`. For pixel edges.
template <class Int>
Int floorTo(double value, Int ifNaN = 0) {
    return std::isnan(value) ? ifNaN : clampedTo<Int>(std::floor(value), ifNaN);
}
template <class Int>
Int ceilTo(double value, Int ifNaN = 0) {
    return std::isnan(value) ? ifNaN : clampedTo<Int>(std::ceil(value), ifNaN);
}

// Seconds as whole microseconds, held within about ±146,000 years: enough for any time the game
// computes, and far enough from the 64-bit limit that adding one to a moment of this era stays
// defined. A NaN gives zero.
inline std::chrono::microseconds microsecondsFrom(double seconds) {
    constexpr double kLimit = 4.6e18;  // microseconds, below 2^62
    const double micros = std::round(seconds * 1e6);
    if (std::isnan(micros)) return std::chrono::microseconds(0);
    if (micros >= kLimit) return std::chrono::microseconds(static_cast<int64_t>(kLimit));
    if (micros <= -kLimit) return std::chrono::microseconds(-static_cast<int64_t>(kLimit));
    return std::chrono::microseconds(static_cast<int64_t>(micros));
}

// Seconds as a std::chrono duration of whole ticks, rounded, held within a quarter of its range
// either way (so that adding it to a clock's time point stays defined); a NaN gives zero.
template <class Duration>
Duration secondsAs(double seconds) {
    using Rep = typename Duration::rep;
    constexpr double ticksPerSecond =
        static_cast<double>(Duration::period::den) / static_cast<double>(Duration::period::num);
    constexpr Rep kLimit = std::numeric_limits<Rep>::max() / 4;
    const Rep ticks = roundedTo<Rep>(seconds * ticksPerSecond);
    return Duration(ticks > kLimit ? kLimit : ticks < -kLimit ? -kLimit : ticks);
}

}  // namespace engine
