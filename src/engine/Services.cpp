#include "engine/Services.h"

#include <algorithm>
#include <cctype>

namespace engine {

SystemLanguage systemLanguageFromLocale(const std::string& localeText) {
    std::string l;
    for (char c : localeText) l.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (l.empty() || l == "c" || l == "posix" || l.rfind("c.", 0) == 0) return SystemLanguage::Unknown;
    auto starts = [&](const char* p) { return l.rfind(p, 0) == 0; };
    if (starts("ja")) return SystemLanguage::Japanese;
    if (starts("ko")) return SystemLanguage::Korean;
    if (starts("zh")) {
        if (l.find("hans") != std::string::npos || l.find("_cn") != std::string::npos ||
            l.find("-cn") != std::string::npos || l.find("_sg") != std::string::npos ||
            l.find("-sg") != std::string::npos)
            return SystemLanguage::ChineseSimplified;
        if (l.find("hant") != std::string::npos || l.find("_tw") != std::string::npos ||
            l.find("-tw") != std::string::npos || l.find("_hk") != std::string::npos ||
            l.find("-hk") != std::string::npos || l.find("_mo") != std::string::npos)
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::Chinese;
    }
    if (starts("en")) return SystemLanguage::English;
    if (starts("fr")) return SystemLanguage::French;
    if (starts("de")) return SystemLanguage::German;
    if (starts("es")) return SystemLanguage::Spanish;
    return SystemLanguage::Other;
}

const char* systemLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::English: return "English";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::French: return "French";
        case SystemLanguage::German: return "German";
        case SystemLanguage::Spanish: return "Spanish";
        case SystemLanguage::Other: return "Other";
        case SystemLanguage::Unknown: return "Unknown";
    }
    return "Unknown";
}

}  // namespace engine
