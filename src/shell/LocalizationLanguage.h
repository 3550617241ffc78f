#pragma once
// The publisher's two-language text table (Chinese or English, chosen once from the device
// language), read from "Localization/zh" or "Localization/en".
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/MonoSingleton.h"

struct Localization {
    std::map<std::string, std::string> language;
    // Reads {"language": {"key": "text", ...}}; non-text members are skipped. Absent on bad JSON.
    static std::optional<Localization> fromJson(const std::string& text);
};

class LocalizationLanguage : public DAVAVUD::MonoSingleton<LocalizationLanguage>,
                             public DAVAVUD::MonoInterface<LocalizationLanguage> {
public:
    void Init() override;

    // True when the device's language is Chinese (plain, Simplified or Traditional); asked once.
    bool isChinese();
    // The key's text with {0}, {1}... filled from `value` ({{ and }} are literal braces). A missing
    // key (in a loaded table) logs an error and answers the empty text; so does a table never loaded.
    std::string GetText(const std::string& key, const std::vector<std::string>& value = {});

    std::optional<Localization> localizationLanguage;

    // Composite formatting: "{0}" style placeholders, doubled braces for literal ones.
    static std::string format(const std::string& pattern, const std::vector<std::string>& args);

private:
    std::optional<bool> _isChinese;
};
