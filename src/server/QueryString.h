#pragma once
// The parameters of a game request's query, as the HTTP library decoded them ("+" a space, "%xx" a
// byte). The game never sends a parameter twice, so one given twice is an error (the server cannot
// tell which one the game meant), as is a broken percent escape (see RequestTarget.h).
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

class QueryString {
public:
    // The parameters in the order sent. On failure returns nullopt and says why in error.
    static std::optional<QueryString> fromArguments(
        const std::vector<std::pair<std::string, std::string>>& arguments, std::string& error);

    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // The decoded value, or nullopt when the parameter is absent.
    std::optional<std::string> get(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace server
