#pragma once
// Floating-point text conversions in the C locale. Where the standard library has the floating-point
// std::from_chars/std::to_chars (the desktop's) they are used as they are; the browser build's
// library (libc++ 13) lacks them, and there strtod and snprintf stand in, giving the same results for
// the plain decimal and exponent forms the game reads and writes.
#include <charconv>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#endif

namespace engine {

// Reads a number in the "general" form (fixed or with an exponent) from [first, last).
template <class F>
std::from_chars_result floatFromChars(const char* first, const char* last, F& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    // strtod wants a terminated text and also takes forms from_chars does not (leading blanks, a
    // sign before the digits, hexadecimal, "inf"): those are refused first.
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.' || *first == '-'))
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    for (char c : text)
        if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I' || c == ' ')
            return {first, std::errc::invalid_argument};
    errno = 0;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = static_cast<F>(parsed);
    return {stop, std::errc()};
#endif
}

// The shortest text that reads back as exactly `value` ("0.1", "1e+20").
inline std::string floatToChars(float value) {
#if defined(__cpp_lib_to_chars)
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
#else
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
#endif
}

}  // namespace engine
