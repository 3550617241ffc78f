/*
 * Loads one of two text tables and answers lookups with the placeholders filled in. Init picks the
 * path through isChinese and stores what fromJson parsed; GetText finds the pattern there and
 * passes it to format. The table stays unset if loading fails, and lookups then return an empty
 * text.
 */
#include "shell/LocalizationLanguage.h"

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/World.h"

std::optional<Localization> Localization::fromJson(const std::string& text) {
    nlohmann::json json = engine::parseJson(text);
    if (!json.is_object()) return std::nullopt;
    Localization table;
    // A JSON object without a "language" object still yields a table, only an empty one, so
    // lookups report missing keys instead of ending silently.
    auto it = json.find("language");
    if (it != json.end() && it->is_object()) {
        for (auto& [key, value] : it->items())
            if (value.is_string()) table.language[key] = value.get<std::string>();
    }
    return table;
}

bool LocalizationLanguage::isChinese() {
    // The optional separates "not asked yet" from a stored false, so a non-Chinese answer is
    // remembered as well.
    if (!_isChinese) {
        auto language = world().device().systemLanguage();
        _isChinese = language == engine::SystemLanguage::Chinese ||
                     language == engine::SystemLanguage::ChineseSimplified ||
                     language == engine::SystemLanguage::ChineseTraditional;
    }
    return *_isChinese;
}

void LocalizationLanguage::Init() {
    const char* path = isChinese() ? "Localization/zh" : "Localization/en";
    auto text = world().resources().loadText(path);
    if (!text) {
        engine::Log::error(std::string("missing text table ") + path);
        return;
    }
    localizationLanguage = Localization::fromJson(*text);
    if (!localizationLanguage) engine::Log::error(std::string("unreadable text table ") + path);
}

std::string LocalizationLanguage::GetText(const std::string& key, const std::vector<std::string>& value) {
    if (!localizationLanguage) return {};
    auto it = localizationLanguage->language.find(key);
    if (it == localizationLanguage->language.end()) {
        engine::Log::error("检查res本地文件是否包含:" + key);
        return {};
    }
    return format(it->second, value);
}

// Scans the pattern once from left to right. With the arguments 3 and 5, "{0}/{1} {{x}}" becomes
// "3/5 {x}".
std::string LocalizationLanguage::format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces come first; otherwise "{{0}}" would have its inner part taken for a
        // placeholder.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            // An unclosed brace or an empty "{}" is no placeholder and is copied as plain text.
            if (close != std::string::npos && close > i + 1) {
                std::string index = pattern.substr(i + 1, close - i - 1);
                // At most five digits are accepted, which keeps std::stoul from throwing on a huge
                // index.
                bool digits = index.find_first_not_of("0123456789") == std::string::npos && index.size() < 6;
                if (digits) {
                    size_t n = std::stoul(index);
                    // A placeholder without its argument stays as written.
                    out += n < args.size() ? args[n] : pattern.substr(i, close - i + 1);
                    // Jumps to the closing brace, and the loop's increment steps past it. Inserted
                    // text is never scanned, so braces inside an argument stay literal.
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}
