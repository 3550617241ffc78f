#include "text/MasterBase.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

#include "engine/CharConv.h"

namespace {

bool isNumberSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Numbers in master cells may carry blanks, tabs or line breaks around them.
std::string_view trimNumberSpace(std::string_view text) {
    while (!text.empty() && isNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isNumberSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int32_t> parseInt32(std::string_view text) {
    text = trimNumberSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign or a cell of blanks ends here. A truly empty cell does not, since SetField has
    // already made it "0".
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is one above the maximum because the sign is applied later: "-2147483648"
        // needs the magnitude 2147483648. Testing after each digit also keeps the 64-bit value
        // from overflowing on long input.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Catches 2147483648 without a minus, which the loop lets through.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

// A floating number: optional sign, digits with an optional point, an optional exponent; also the
// words "Infinity" and "NaN" with which such numbers are written out.
template <typename F>
std::optional<F> parseFloating(std::string_view text) {
    text = trimNumberSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already cut off, so this also covers "-Infinity". The match is exact, including
    // case.
    if (text == "Infinity")
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (text == "NaN") return std::numeric_limits<F>::quiet_NaN();
    // from_chars would also take "inf", "nan" and a second sign; a number starts with a digit or point.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return std::nullopt;
    F value{};
    auto [end, ec] = engine::floatFromChars(text.data(), text.data() + text.size(), value);
    // Stopping short of the end means trailing text, so "1.5x" is rejected rather than read as
    // 1.5.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

// Takes the pair as given; the limits on size and scale are applied in parse.
Decimal::Decimal(int64_t mantissa, int scale) : mantissa_(mantissa), scale_(scale) {}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    text = trimNumberSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The positive maximum bounds both signs, so the negation at the end cannot overflow.
    constexpr uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t mantissa = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (char c : text) {
        // Only the first point is taken here; a second one fails the digit test below.
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        seenDigit = true;
        uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, so the product cannot wrap. With 922337203685477580 read so
        // far, a 7 still fits and an 8 is refused.
        if (mantissa > (limit - digit) / 10) return std::nullopt;
        mantissa = mantissa * 10 + digit;
        // Digits after the point raise the scale, trailing zeros included: "12.50" becomes
        // mantissa 1250 with scale 2.
        if (seenPoint && ++scale > MAX_SCALE) return std::nullopt;
    }
    // Rejects an empty text, a lone sign and a lone point.
    if (!seenDigit) return std::nullopt;
    int64_t signedMantissa = static_cast<int64_t>(mantissa);
    return Decimal(negative ? -signedMantissa : signedMantissa, scale);
}

double Decimal::toDouble() const {
    // Through the decimal text, so 0.1 becomes the nearest double rather than 1 / 10 rounded twice.
    std::string text = toString();
    double value = 0;
    engine::floatFromChars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::toString() const {
    bool negative = mantissa_ < 0;
    // Magnitude as unsigned so the most negative mantissa has a magnitude too.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(mantissa_) : uint64_t(mantissa_);
    std::string digits = std::to_string(magnitude);
    if (scale_ > 0) {
        // Pads so that one digit stands before the point: mantissa 5 with scale 2 becomes "005",
        // then "0.05".
        if (digits.size() <= size_t(scale_)) digits.insert(0, size_t(scale_) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(scale_), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

bool operator==(const Decimal& a, const Decimal& b) {
    // Works on copies and strips trailing zeros: 1250 with scale 2 becomes 125 with scale 1. Zero
    // drops to scale 0, so 0.00 equals 0. Shrinking the mantissas, rather than scaling one up to
    // match the other, cannot overflow.
    auto normal = [](Decimal d) {
        while (d.scale_ > 0 && d.mantissa_ % 10 == 0) {
            d.mantissa_ /= 10;
            --d.scale_;
        }
        return d;
    };
    Decimal x = normal(a);
    Decimal y = normal(b);
    return x.mantissa_ == y.mantissa_ && x.scale_ == y.scale_;
}

bool MasterBase::Load(const Params& param, std::string& error) {
    for (const auto& [column, cell] : param) {
        if (!SetField(column, cell, error)) return false;
    }
    return true;
}

bool MasterBase::SetField(std::string_view key, std::string_view value, std::string& error) {
    // Holds a pointer into this record, so it is built anew for each cell and dropped on return.
    // If a record declares a name twice, the first declaration gets the cell.
    Fields fields(key);
    declareFields(fields);
    // Index 0 means no field took the name; the column is skipped and counts as success.
    if (fields.target_.index() == 0) return true;

    // An empty number or flag cell reads as zero (and so as false).
    if (value.empty() && !std::holds_alternative<std::string*>(fields.target_)) value = "0";

    // Runs before the target is written, and its false result becomes the answer of SetField.
    auto fail = [&](const char* kind) {
        error = "column \"" + std::string(key) + "\": \"" + std::string(value) + "\" is not " + kind;
        return false;
    };
    // A new field type needs an entry in Target, a field() overload and a branch here. Without the
    // branch its cells would be accepted and nothing stored.
    return std::visit(
        [&](auto target) -> bool {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // No such field: handled above.
            } else if constexpr (std::is_same_v<T, int32_t>) {
                auto parsed = parseInt32(value);
                if (!parsed) return fail("a 32-bit integer");
                *target = *parsed;
            } else if constexpr (std::is_same_v<T, std::string>) {
                *target = std::string(value);
            } else if constexpr (std::is_same_v<T, double>) {
                auto parsed = parseFloating<double>(value);
                if (!parsed) return fail("a number");
                *target = *parsed;
            } else if constexpr (std::is_same_v<T, float>) {
                auto parsed = parseFloating<float>(value);
                if (!parsed) return fail("a number");
                *target = *parsed;
            } else if constexpr (std::is_same_v<T, Decimal>) {
                auto parsed = Decimal::parse(value);
                if (!parsed) return fail("a decimal number");
                *target = *parsed;
            } else if constexpr (std::is_same_v<T, bool>) {
                // Only the text "0" is false: "false" and "no" are true, as the tables were written.
                *target = value != "0";
            }
            return true;
        },
        fields.target_);
}
