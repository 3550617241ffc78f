// Checks the shipped text content: the string master and the publisher's two text tables.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "text/StringMasterTable.h"

namespace {

engine::Resources assets() {
    return engine::Resources(std::string(HOGLET_SOURCE_DIR) + "/assets");
}

// Every key the program asks for, with the placeholders its callers fill.
const std::map<std::string, std::set<int>>& requiredKeys() {
    // Built once by a lambda called on the spot; later calls return the same map. The set beside a
    // key is exact: an empty one means that the text may hold no placeholder at all.
    static const std::map<std::string, std::set<int>> keys = [] {
        std::map<std::string, std::set<int>> k;
        for (const char* key :
             {"APP_TITLE_SHORT", "DEFAULT_NAME", "DIALOG_WATER_TITLE", "DIALOG_WATER_BODY",
              "DIALOG_POOL_TITLE", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_CLOSE", "BUTTON_CHEER",
              "BUTTON_DECLINE", "LANG_NAME", "DIALOG_DATA_UP_BODY", "DIALOG_ERROR",
              "DIALOG_TRASFER_CODE_GET_SUCCESS_TITLE", "DIALOG_DATA_INPUT_ERROR", "DIALOG_DATA_INPUT_SUCCESS",
              // on-screen labels
              "UI_HUNGER", "UI_WATER", "UI_SIZE", "BUTTON_FOOD", "BUTTON_WATER", "BUTTON_PICTURE",
              "BUTTON_POOL", "BUTTON_WATCH", "BUTTON_WATCH_END", "BUTTON_MENU", "BUTTON_MENU_CLOSE",
              "BUTTON_SOUND", "BUTTON_NAME", "BUTTON_RESET", "BUTTON_DATA_UP", "BUTTON_DATA_GET",
              "BUTTON_QUIT", "BUTTON_REVIEW", "BUTTON_OTHER_APPS", "BUTTON_POLICY", "BUTTON_USER",
              "NAME_PANEL_TITLE", "CODE_PANEL_TITLE", "CODE_PANEL_HINT", "MENU_TITLE", "LOADING", "NOTICE_OK",
              "NOTICE_CLOSE"})
            k[key] = {};
        // Each of these must use [p1], in all five languages.
        for (const char* key :
             {"DIALOG_GROW_TITLE", "DIALOG_GROW_BODY", "UI_DAY", "DIALOG_POOL_BODY", "TUTO_INIT_TITLE",
              "TUTO_INIT_BODY", "TUTO_FEED_TITLE", "TUTO_FEED_BODY", "NOTIFICATION_FEED_1",
              "NOTIFICATION_FEED_2", "NOTIFICATION_FEED_3", "NOTIFICATION_FEED_4", "NOTIFICATION_WATER_1",
              "NOTIFICATION_WATER_2", "NOTIFICATION_REMEMBER", "BUTTON_BGM", "DIALOG_RESET",
              "DIALOG_TRASFER_CODE_GET_SUCCESS_BODY"})
            k[key] = {1};
        k["DIALOG_DIE"] = {1, 2};
        return k;
    }();
    return keys;
}

const char* const kLangs[] = {"ja", "en", "tc", "sc", "ko"};

// The placeholder numbers a text uses; -1 for anything that starts like a placeholder but is not one.
std::set<int> placeholders(const std::string& text) {
    // A placeholder is [p, a number without a leading zero, and ]. For example [p1]/[p10] gives
    // {1, 10}, while [P1], [p01], [p] and an unfinished [p1 each give -1.
    std::set<int> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '[' || (text[i + 1] != 'p' && text[i + 1] != 'P')) continue;
        size_t end = i + 2;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // The test for at least one digit comes before the first digit is read; `end` stops at the
        // first character that isn't a digit, which has to be the closing bracket.
        bool exact =
            text[i + 1] == 'p' && end > i + 2 && text[i + 2] != '0' && end < text.size() && text[end] == ']';
        found.insert(exact ? std::stoi(text.substr(i + 2, end - i - 2)) : -1);
    }
    return found;
}

// A composite format holds {N} arguments and doubled braces only; answers the argument numbers, or -1
// for a stray brace.
std::set<int> formatArguments(const std::string& text) {
    // {{x}} {0} gives {0}, since doubled braces are stepped over as a pair; {}, {0 and a single }
    // end the scan with {-1}.
    std::set<int> found;
    for (size_t i = 0; i < text.size(); ++i) {
        // Tested first, so that {{0}} counts as literal text and not as an argument.
        if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) {
            ++i;
        } else if (text[i] == '{') {
            size_t end = i + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            if (end == i + 1 || end == text.size() || text[end] != '}') return {-1};
            found.insert(std::stoi(text.substr(i + 1, end - i - 1)));
            // Moves on to the closing brace, which would otherwise be taken for a stray one.
            i = end;
        } else if (text[i] == '}') {
            return {-1};
        }
    }
    return found;
}

nlohmann::json readJson(const std::string& name) {
    auto text = assets().loadText("Localization/" + name);
    // Doesn't stop the caller: a file that is not found is parsed as empty text, which is not
    // JSON, and with exceptions off the caller gets a discarded value to test for.
    EXPECT_TRUE(text.has_value()) << name;
    return nlohmann::json::parse(text.value_or(""), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

TEST(StringMasterData, EveryRequiredKeyHasAllLanguagesWithItsPlaceholders) {
    engine::Log::clear();
    StringMasterTable table;
    ASSERT_TRUE(table.Load(assets())) << table.lastError();
    // The loader skips a row with the wrong number of cells and still succeeds, so the log has to
    // be checked for it. It was cleared above to hold just this load.
    for (const auto& line : engine::Log::take())
        EXPECT_NE(line.level, engine::LogLevel::Warning) << "row not loaded: " << line.text;

    // Find answers the first record of a key, so a second one would go unnoticed in the checks
    // below.
    std::map<std::string, int> seen;
    for (const auto& r : table.All()) ++seen[r.key()];
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << "key given twice: " << key;

    for (const auto& [key, allowed] : requiredKeys()) {
        SCOPED_TRACE(key);
        const StringMaster* record = table.Find(key);
        ASSERT_NE(record, nullptr) << "missing key";
        for (const char* lang : kLangs) {
            SCOPED_TRACE(lang);
            // The stored text, before Get fills placeholders and turns backslash-n into a line
            // break.
            const std::string& text = StringMasterTable::TextByLang(*record, lang);
            EXPECT_FALSE(text.empty());
            // Equality, so a translation that drops a placeholder fails just like one that adds
            // one.
            EXPECT_EQ(placeholders(text), allowed) << text;
            // Line breaks are written as backslash-n; a raw break or a stray backslash is a typo.
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
            // Steps two characters on, past the pair just checked. A lone backslash at the very
            // end gives a one-character substring and fails too.
            for (size_t i = text.find('\\'); i != std::string::npos; i = text.find('\\', i + 2))
                EXPECT_EQ(text.substr(i, 2), "\\n") << text;
        }
    }
}

TEST(StringMasterData, LanguageNamesAndFilledTexts) {
    StringMasterTable table;
    ASSERT_TRUE(table.Load(assets()));
    const std::map<std::string, std::string> names = {
        {"ja", "日本語"}, {"en", "English"}, {"tc", "繁體中文"}, {"sc", "简体中文"}, {"ko", "한국어"}};
    for (const auto& [lang, name] : names) EXPECT_EQ(table.Get("LANG_NAME", lang, nullptr), name);

    using Args = std::vector<std::optional<std::string>>;
    const Args two{"Spike", "Hedgehog"};
    // Get has filled both placeholders and made real line breaks, which the searches below look
    // for.
    const std::string die = table.Get("DIALOG_DIE", "en", &two);
    EXPECT_NE(die.find("Spike"), std::string::npos);
    EXPECT_NE(die.find("Hedgehog"), std::string::npos);
    EXPECT_NE(die.find('\n'), std::string::npos);
    EXPECT_EQ(die.find("[p"), std::string::npos);
}

TEST(StringMasterData, PublisherTablesParseWithTheSameKeys) {
    const nlohmann::json zh = readJson("zh");
    const nlohmann::json en = readJson("en");
    ASSERT_FALSE(zh.is_discarded());
    ASSERT_FALSE(en.is_discarded());
    // Indexing a const json value with an absent key is undefined, so contains() has to come
    // first.
    ASSERT_TRUE(zh.contains("language") && zh["language"].is_object());
    ASSERT_TRUE(en.contains("language") && en["language"].is_object());

    auto keysOf = [](const nlohmann::json& table) {
        std::set<std::string> keys;
        for (const auto& [key, value] : table["language"].items()) {
            // The type test comes first because get on a value that isn't a string throws.
            EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << key;
            keys.insert(key);
        }
        return keys;
    };
    const std::set<std::string> zhKeys = keysOf(zh);
    // Compares whole key sets, so a key present in one language alone fails; the list below then
    // needs checking in one table only.
    EXPECT_EQ(zhKeys, keysOf(en));
    for (const char* key :
         {"exit_title",       "exit_msg",    "exit_exit",      "exit_continue",  "exit_close",
          "dialog_close",     "debug_title", "debug_ad_video", "debug_fps",      "debug_gold",
          "debug_next_level", "debug_exp",   "debug_close",    "loading_tip",    "plaque_title",
          "plaque_tap",       "award_title", "privacy_policy", "user_agreement", "guide_title"})
        EXPECT_TRUE(zhKeys.count(key)) << key;

    // Composite formats: {0} for the argument, literal braces doubled.
    for (const nlohmann::json* table : {&zh, &en}) {
        for (const auto& [key, value] : (*table)["language"].items()) {
            const std::string text = value.get<std::string>();
            // Only award_title takes an argument; the other texts may hold no braces except
            // doubled ones.
            const std::set<int> expected = key == "award_title" ? std::set<int>{0} : std::set<int>{};
            EXPECT_EQ(formatArguments(text), expected) << key << ": " << text;
        }
    }
}
