#include "server/QueryString.h"

namespace server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> QueryString::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<QueryString> QueryString::parse(std::string_view query, std::string& error) {
    QueryString result;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        size_t eq = piece.find('=');
        std::string_view rawKey = piece.substr(0, eq);
        std::string_view rawValue = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
        auto key = decode(rawKey);
        auto value = decode(rawValue);
        if (!key || !value) {
            error = "malformed percent escape in the query";
            return std::nullopt;
        }
        if (!result.values_.emplace(*key, *value).second) {
            error = "parameter given more than once: " + *key;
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
