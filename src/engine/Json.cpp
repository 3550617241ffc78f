/*
 * Measures nesting with a plain scan before the JSON library sees the text, and turns a parse
 * exception into a discarded value.
 */
#include "engine/Json.h"

namespace engine {

// Counts brackets without matching their kinds, since malformed text is left to the parser. With
// maxDepth 2, "[[1]]" passes and "[[[" fails at the third bracket.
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
            // A stray closer at depth 0 is ignored, because the unsigned count would wrap round to
            // a huge value.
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

}  // namespace engine
