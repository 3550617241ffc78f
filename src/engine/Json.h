#pragma once
// JSON from outside the program (settings, replies, the resource folder, the SDK's answers) is parsed
// here: a document nested deeper than kMaxJsonDepth is refused like malformed JSON. Parsing itself
// would cope, but copying, comparing or printing such a value recurses once per level and runs out of
// stack (a settings file of 100,000 brackets took the game down).
#include <cstddef>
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

}  // namespace engine
