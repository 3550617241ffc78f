/*
 * Builds a map from decoded pairs for lookup by name, giving up at the first repeated name.
 */
#include "server/QueryString.h"

namespace server {

std::optional<QueryString> QueryString::fromArguments(
    const std::vector<std::pair<std::string, std::string>>& arguments, std::string& error) {
    QueryString result;
    for (const auto& [key, value] : arguments) {
        // emplace keeps the first value and reports false, even when both values are equal.
        if (!result.values_.emplace(key, value).second) {
            error = "parameter given more than once: " + key;
            return std::nullopt;
        }
    }
    return result;
}

std::optional<std::string> QueryString::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace server
