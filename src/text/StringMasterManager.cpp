/*
 * Turns a text key into text in the display language. Creating the manager loads the table and
 * settles the language from the store or, failing that, from the device. The Get overloads reduce
 * their arguments to an optional list and hand it to the table with the current language. Language
 * changes go through setCurrentLangName, which keeps the drawer's line-breaking language in step
 * with the texts.
 */
#include "text/StringMasterManager.h"

#include <charconv>

#include "engine/CharConv.h"
#include "engine/Prefs.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

StringMasterManager* StringMasterManager::Instance() {
    return &engine::World::running("StringMasterManager::Instance()")
                .singletonOnItsOwnObject<StringMasterManager>("StringMasterManager",
                                                              [](StringMasterManager& made) { made.init(); });
}

void StringMasterManager::awake() {
    init();
}

void StringMasterManager::init() {
    // Both awake and the creation callback in Instance call this; only the first call does the
    // work, as a second would load the table again.
    if (initialised_) return;
    initialised_ = true;
    // A table that fails to load has logged why; every text then reads empty.
    table_.Load(world().resources());
    setCurrentLangName(GetSaveLangName());
}

void StringMasterManager::setCurrentLangName(std::string code) {
    currentLangName = std::move(code);
    // The drawer breaks the lines of every text by the rules of the language they are in.
    const std::string& c = currentLangName;
    // An unlisted code breaks lines as English, matching the table, which also reads English for
    // it.
    world().canvasSettings().textLanguage = c == "tc"                             ? "zh-Hant"
                                            : c == "sc"                           ? "zh-Hans"
                                            : c == "ja" || c == "ko" || c == "en" ? c
                                                                                  : "en";
}

std::string StringMasterManager::Get(std::string_view key) {
    return table_.Get(key, GetCurrentLangName(), nullptr);
}

std::string StringMasterManager::Get(std::string_view key,
                                     const std::vector<std::optional<std::string>>& replaceArgs) {
    return table_.Get(key, GetCurrentLangName(), &replaceArgs);
}

std::string StringMasterManager::Get(std::string_view key, std::optional<std::string> replaceArg) {
    // No value here leaves [p1] standing in the text, whereas a list holding an absent value
    // removes it.
    if (!replaceArg) return Get(key);
    std::vector<std::optional<std::string>> args{std::move(replaceArg)};
    return Get(key, args);
}

std::string StringMasterManager::Get(std::string_view key, int replaceArgInt) {
    return Get(key, std::optional<std::string>(std::to_string(replaceArgInt)));
}

std::string StringMasterManager::Get(std::string_view key, float replaceArgFloat) {
    return Get(key, std::optional<std::string>(engine::floatToChars(replaceArgFloat)));
}

std::string StringMasterManager::GetCurrentLangName() {
    // Empty only until a language is first set, so the language can be asked for before init has
    // run.
    if (currentLangName.empty()) setCurrentLangName(GetSaveLangName());
    return currentLangName;
}

void StringMasterManager::ChangeCurrentLangName() {
    size_t position = 0;
    for (size_t i = 0; i < LNAG_NAME_LIST.size(); ++i) {
        if (currentLangName == LNAG_NAME_LIST[i]) {
            position = i;
            break;
        }
    }
    // From "sc" at index 4, 5 >= 5 wraps to "en". A code outside the list leaves position at 0, so
    // "ja" comes next.
    size_t next = position + 1 >= LNAG_NAME_LIST.size() ? 0 : position + 1;
    setCurrentLangName(LNAG_NAME_LIST[next]);
    SetSaveLangName(currentLangName);
}

std::string StringMasterManager::GetSaveLangName() {
    std::string saved = world().prefs().getString(LANG_NAME_SAVE_KEY);
    if (!saved.empty()) return saved;
    std::string fromDevice = GetLangNameFromDeviceSettings();
    // Stored at once, so a later change of the device's language no longer alters the choice.
    SetSaveLangName(fromDevice);
    return fromDevice;
}

void StringMasterManager::SetSaveLangName(const std::string& langName) {
    world().prefs().setString(LANG_NAME_SAVE_KEY, langName);
}

std::string StringMasterManager::GetLangNameFromDeviceSettings() {
    switch (world().device().systemLanguage()) {
        case engine::SystemLanguage::Japanese:
            return "ja";
        case engine::SystemLanguage::Korean:
            return "ko";
        case engine::SystemLanguage::ChineseSimplified:
            return "sc";
        case engine::SystemLanguage::ChineseTraditional:
        // Chinese with no script named is read as Traditional.
        case engine::SystemLanguage::Chinese:
            return "tc";
        default:
            return "en";
    }
}
