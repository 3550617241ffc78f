/*
 * Works out plain values for the device services: the visible part of a screen box, and the system
 * language from a locale text. The language is found in two steps: the text is normalised to
 * lower-case subtags, then the first one picks the language, with script and region consulted just
 * for Chinese. Nothing here keeps state, so the calls need no order.
 */
#include "engine/Services.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace engine {

ScreenBox clipToScreen(const ScreenBox& area, int width, int height) {
    const int x0 = std::clamp(area.x, 0, std::max(0, width)), y0 = std::clamp(area.y, 0, std::max(0, height));
    // The right edge is taken from the uncut x, so what hangs off the left is lost, not shifted: x
    // -10, w 30 on a width of 100 gives x0 0, x1 20, w 20. Using x0 as the lower bound keeps the
    // width from going negative; a box at x 150 becomes x 100, w 0.
    const int x1 = std::clamp(area.x + std::max(0, area.w), x0, std::max(0, width));
    const int y1 = std::clamp(area.y + std::max(0, area.h), y0, std::max(0, height));
    return {x0, y0, x1 - x0, y1 - y0};
}

SystemLanguage systemLanguageFromLocale(const std::string& localeText) {
    // A locale is a BCP 47 tag ("zh-Hant-TW") or a POSIX name ("zh_TW.UTF-8", "ja_JP@euro"): drop
    // the POSIX codeset and modifier, then split into subtags at '-' or '_'.
    std::string l;
    for (char c : localeText) {
        if (c == '.' || c == '@') break;
        l.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    std::vector<std::string> subtags;
    // `<=` lets an empty text yield one empty subtag, so front() below is valid.
    for (size_t at = 0; at <= l.size();) {
        size_t dash = l.find('-', at);
        if (dash == std::string::npos) dash = l.size();
        subtags.push_back(l.substr(at, dash - at));
        at = dash + 1;
    }
    const std::string& language = subtags.front();
    // "C.UTF-8" and "POSIX" name no language, so they are Unknown, unlike a named but unlisted
    // one, which is Other.
    if (language.empty() || language == "c" || language == "posix") return SystemLanguage::Unknown;
    if (language == "ja") return SystemLanguage::Japanese;
    if (language == "ko") return SystemLanguage::Korean;
    if (language == "zh") {
        // The script says which characters are written; only without one does the region decide.
        std::string script, region;
        for (size_t i = 1; i < subtags.size(); ++i) {
            const std::string& t = subtags[i];
            bool alpha = std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isalpha(c); });
            // A script counts only before any region, as in "zh-hant-tw"; the first of each kind
            // is kept.
            if (t.size() == 4 && alpha && script.empty() && region.empty())
                script = t;
            else if (((t.size() == 2 && alpha) ||
                      (t.size() == 3 && std::isdigit(static_cast<unsigned char>(t[0])))) &&
                     region.empty())
                region = t;
        }
        // Script goes first: "zh-Hans-HK" is simplified although its region alone would mean
        // traditional.
        if (script == "hans") return SystemLanguage::ChineseSimplified;
        if (script == "hant") return SystemLanguage::ChineseTraditional;
        if (region == "cn" || region == "sg") return SystemLanguage::ChineseSimplified;
        if (region == "tw" || region == "hk" || region == "mo") return SystemLanguage::ChineseTraditional;
        return SystemLanguage::Chinese;
    }
    if (language == "en") return SystemLanguage::English;
    if (language == "fr") return SystemLanguage::French;
    if (language == "de") return SystemLanguage::German;
    if (language == "es") return SystemLanguage::Spanish;
    return SystemLanguage::Other;
}

const char* systemLanguageName(SystemLanguage language) {
    // Without a default case, compilers can warn when a new language lacks a name; the return at
    // the end covers values outside the enum.
    switch (language) {
        case SystemLanguage::English:
            return "English";
        case SystemLanguage::Japanese:
            return "Japanese";
        case SystemLanguage::Korean:
            return "Korean";
        case SystemLanguage::ChineseSimplified:
            return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional:
            return "ChineseTraditional";
        case SystemLanguage::Chinese:
            return "Chinese";
        case SystemLanguage::French:
            return "French";
        case SystemLanguage::German:
            return "German";
        case SystemLanguage::Spanish:
            return "Spanish";
        case SystemLanguage::Other:
            return "Other";
        case SystemLanguage::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

}  // namespace engine
