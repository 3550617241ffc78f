#pragma once
// JSON from outside the program (settings, replies, the resource folder, the SDK's answers) is parsed
// here: a document nested deeper than kMaxJsonDepth is refused like malformed JSON. Parsing itself
// would cope, but copying, comparing or printing such a value recurses once per level and runs out of
// stack (a settings file of 100,000 brackets took the game down).
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr size_t kMaxJsonDepth = 64;

// True when no array or object in `text` lies deeper than `maxDepth` (texts in strings are skipped).
bool jsonDepthWithin(std::string_view text, size_t maxDepth = kMaxJsonDepth);

// The parsed value, or a discarded one (is_discarded()) when `text` is not JSON or nested too deep;
// `error`, when given, then says which.
nlohmann::json parseJson(std::string_view text, std::string* error = nullptr);

// The value when it is a whole number that fits 64 bits: an integer, or a float without a fraction
// (2.0). Nothing for anything else (a fraction, 1e300, a text, null). Reading a float JSON value
// straight into an integer (get<int>(), value(key, 0)) is undefined beyond the integer's range.
std::optional<int64_t> wholeNumber(const nlohmann::json& value);
// The member `key` of `object` as an int when it is a whole number from `min` to `max`; `fallback`
// when it is absent or anything else.
int intMember(const nlohmann::json& object, std::string_view key, int fallback, int min = INT_MIN,
              int max = INT_MAX);

}  // namespace engine
