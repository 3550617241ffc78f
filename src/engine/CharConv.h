#pragma once
// Floating-point text conversions in the C locale. Where the standard library has the floating-point
// std::from_chars/std::to_chars (the desktop's) they are used as they are; the browser build's
// library (libc++ 13) lacks them, and there the portable forms below stand in (strtod and snprintf),
// giving the same results for the decimal and exponent forms the game reads and writes.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

namespace portable {

// std::from_chars(first, last, value, chars_format::general) for double, float.
template <class F>
std::from_chars_result floatFromChars(const char* first, const char* last, F& value) {
    // strtod wants a terminated text and takes forms from_chars does not (leading blanks, a '+',
    // hexadecimal): those are refused first. Infinity and NaN are words of their own.
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    auto word = [&](const char* w) {
        size_t n = std::strlen(w);
        if (static_cast<size_t>(last - digits) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if ((digits[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("inf") || word("nan")) {
        bool nan = word("nan");
        const char* ptr = digits + (word("infinity") ? 8 : 3);
        if (nan && ptr != last && *ptr == '(') {  // nan(n-char-sequence)
            const char* close = ptr + 1;
            while (close != last && (std::isalnum(static_cast<unsigned char>(*close)) || *close == '_'))
                ++close;
            if (close != last && *close == ')') ptr = close + 1;
        }
        value = nan ? std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::infinity();
        if (digits != first) value = -value;
        return {ptr, std::errc()};
    }
    if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.'))
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    size_t end = 0;
    while (end < text.size() &&
           ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == 'e' ||
            text[end] == 'E' || text[end] == '-' || text[end] == '+'))
        ++end;
    text.resize(end);
    errno = 0;
    char* stop = nullptr;
    F parsed;
    if constexpr (std::is_same_v<F, float>)
        parsed = std::strtof(text.c_str(), &stop);
    else
        parsed = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (stop - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

// The shortest text that reads back as exactly `value`, as std::to_chars(float) writes it: the
// fewest significant digits that round-trip, in fixed or exponent form, whichever is shorter
// (fixed when both are as long).
inline std::string floatToChars(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    for (int precision = 0; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    std::string text = buf;  // "-1.2345679e+08"
    bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int count = static_cast<int>(digits.size());

    std::string scientific = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + "e" +
                             (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") +
                             std::to_string(std::abs(exponent));
    std::string fixed;
    if (exponent >= count - 1) {
        // A whole number is written with all its digits, exactly.
        std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = buf;
    } else if (exponent >= 0)
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    else
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    std::string shortest = fixed.size() <= scientific.size() ? fixed : scientific;
    return negative ? "-" + shortest : shortest;
}

}  // namespace portable

template <class F>
std::from_chars_result floatFromChars(const char* first, const char* last, F& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    return portable::floatFromChars(first, last, value);
#endif
}

inline std::string floatToChars(float value) {
#if defined(__cpp_lib_to_chars)
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
#else
    return portable::floatToChars(value);
#endif
}

}  // namespace engine
