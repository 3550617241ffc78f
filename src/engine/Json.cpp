/*
 * Checks nesting with a linear scan before parsing, then reads numbers out of the parsed value
 * without undefined conversions. parseJson() turns the library's exceptions into a discarded
 * value, and intMember() builds on wholeNumber() to answer a fallback instead of throwing.
 */
#include "engine/Json.h"

#include <cmath>

#include "engine/CheckedCast.h"

namespace engine {

bool jsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Brackets are not matched by kind, and a stray closer at depth zero is ignored so the
            // unsigned count cannot wrap.
            --depth;
        }
    }
    return true;
}

nlohmann::json parseJson(std::string_view text, std::string* error) {
    if (!jsonDepthWithin(text)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

std::optional<int64_t> wholeNumber(const nlohmann::json& value) {
    // Tested first because is_number_integer() is also true for unsigned values.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d != std::trunc(d)) return std::nullopt;  // a fraction, or not a number
        // 1e300 equals its own truncation, so it gets this far and the range check rests on this
        // call.
        return truncatedTo<int64_t>(d);
    }
    return std::nullopt;
}

int intMember(const nlohmann::json& object, std::string_view key, int fallback, int min, int max) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    const std::optional<int64_t> n = wholeNumber(*it);
    // Compared in 64 bits before narrowing, so 4294967296 yields the fallback instead of wrapping
    // to 0.
    return n && *n >= min && *n <= max ? static_cast<int>(*n) : fallback;
}

}  // namespace engine
