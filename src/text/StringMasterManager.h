#pragma once
// Owns the string master and the display language (the player's saved choice, else the device's
// language), answers the text of a key in that language with its placeholders filled, and cycles the
// language for the language button. Created on first use and kept across scene loads.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "text/MasterManager.h"
#include "text/StringMasterTable.h"

class StringMasterManager : public MasterManager {
public:
    static constexpr const char* LANG_NAME_SAVE_KEY = "LANG_SAVE_KEY";
    static constexpr std::array<const char*, 5> LNAG_NAME_LIST = {"en", "ja", "ko", "tc", "sc"};

    // The manager of the current world, created (with its table loaded) on first use.
    static StringMasterManager* Instance();

    void awake() override;

    std::string Get(std::string_view key);
    std::string Get(std::string_view key, const std::vector<std::optional<std::string>>& replaceArgs);
    std::string Get(std::string_view key, std::optional<std::string> replaceArg);
    std::string Get(std::string_view key, const char* replaceArg) {
        return Get(key, std::string(replaceArg));
    }
    std::string Get(std::string_view key, int replaceArgInt);
    std::string Get(std::string_view key, float replaceArgFloat);

    std::string GetCurrentLangName();
    void ChangeCurrentLangName();

    const StringMasterTable& table() const { return table_; }

private:
    // Sets the language and tells the interface which language its texts are in.
    void setCurrentLangName(std::string code);
    void init();
    std::string GetSaveLangName();
    void SetSaveLangName(const std::string& langName);
    std::string GetLangNameFromDeviceSettings();

    StringMasterTable table_;
    std::string currentLangName;
    bool initialised_ = false;
};
