#pragma once
// The query part of a request address, decoded the way the game encodes it: "+" is a space and "%xx"
// (either case of hex digit) is one byte. Decoding is strict: a "%" not followed by two hex digits is an
// error, and so is a parameter given twice, because the server cannot tell which one the game meant.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class QueryString {
public:
    // Parses the text after "?" (without the "?"). On failure returns nullopt and says why in error.
    static std::optional<QueryString> parse(std::string_view query, std::string& error);
    // Decodes one component; nullopt on a malformed escape.
    static std::optional<std::string> decode(std::string_view text);

    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // The decoded value, or nullopt when the parameter is absent.
    std::optional<std::string> get(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace server
