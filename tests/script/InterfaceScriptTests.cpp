// The interface as a player meets it, through the real binary in script mode: the menu's gear says
// what it is, the first Tab lands on a control that shows and does something, the away card's day
// is the header's, and a name too long is refused with a message.
#include <gtest/gtest.h>

#include <set>

#include "support/ScriptSession.h"

namespace {

// The first-launch dialogs closed.
const char* kPastTheWelcome = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n";

}  // namespace

TEST(InterfaceScriptTest, TheGearInTheMenuIsLabelledSettingsInEveryLanguage) {
    const std::pair<const char*, std::string> labels[] = {
        {"ja", "設定"}, {"en", "Settings"}, {"zh-Hant", "設定"}, {"zh-Hans", "设置"}, {"ko", "설정"}};
    for (auto [lang, label] : labels) {
        SCOPED_TRACE(lang);
        TempDir dir;
        auto lines =
            runScript(dir, {.lang = lang}, std::string(kPastTheWelcome) + "press menu\nframes 30\ndump\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["panelTexts"]["menu"]["option"], label);
    }
}

TEST(InterfaceScriptTest, TheFirstTabLandsOnAControlThatShowsAndDoesSomething) {
    TempDir dir;
    // On the main screen, then in the menu (whose title hides a tap area for the debug dialog that
    // shows nothing): the first Tab and every further one go to buttons the player sees and that
    // act when pressed.
    std::string script = kPastTheWelcome;
    for (int i = 0; i < 8; ++i) script += "key tab\nframes 2\ndump\n";
    script += "press menu\nframes 30\ndump\n";
    for (int i = 0; i < 16; ++i) script += "key tab\nframes 2\ndump\n";
    auto lines = runScript(dir, {.lang = "en"}, script);
    ASSERT_EQ(lines.size(), 25u);
    const std::set<std::string> mainScreen = {"video", "food", "water", "picture", "watch", "menu"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(mainScreen.count(lines[i]["focus"].get<std::string>())) << i << ": " << lines[i]["focus"];
    EXPECT_EQ(lines[8]["focus"], "menu_close") << "the ring's first place in the menu: its close button";
    std::set<std::string> menu;
    for (size_t i = 8; i < lines.size(); ++i) menu.insert(lines[i]["focus"].get<std::string>());
    EXPECT_EQ(menu, (std::set<std::string>{"menu_close", "sound", "bgm", "lang", "name", "reset",
                                           "data_transfer_add", "data_transfer_get", "quit", "review",
                                           "other_apps", "policy", "user", "option", "album"}));
}

TEST(InterfaceScriptTest, TheAwayCardsDayFollowsTheHeaderWhenTheDayTurns) {
    TempDir dir;
    runScript(dir, {.clock = "2024-01-01T00:00:00Z", .lang = "en"}, kPastTheWelcome);
    // Back a minute before the pet's second day ends: the growth dialog, then the card, open while
    // the third day begins.
    auto lines = runScript(dir, {.clock = "2024-01-02T23:59:00Z", .lang = "en"},
                           "frames 400\npanel-click close\nframes 2\ndump\nadvance 90\ndump\n");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& d : lines) ASSERT_EQ(d["panels"], nlohmann::json::array({"away"}));
    EXPECT_EQ(lines[0]["day"], "Day 2");
    EXPECT_EQ(lines[0]["panelTexts"]["away"]["day"], "Day 2 together");
    EXPECT_EQ(lines[1]["day"], "Day 3");
    EXPECT_EQ(lines[1]["panelTexts"]["away"]["day"], "Day 3 together");
}

TEST(InterfaceScriptTest, ANameLongerThanTheLimitIsRefusedWithAMessageNotCut) {
    struct Case {
        const char* lang;
        const char* tooLong;  // more than 16 characters
        const char* message;
    };
    const Case cases[] = {
        {"en", "Sir Prickles Jr.!", "A name can have at most 16 characters (17 now)"},
        {"ja", "ハリネズミのハリーとなかまたちのいえ", "名前は16文字までです（いま18文字）"},
        {"ko", "고슴도치고슴도치고슴도치고슴도치고", "이름은 16자까지예요 (지금 17자)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        std::string script = std::string(kPastTheWelcome) + "press name\nframes 30\ninput " + c.tooLong +
                             "\nframes 2\ndump\npanel-click ok\nframes 30\ndump\n"
                             "input Sixteen chars ok\nframes 2\ndump\npanel-click ok\nframes 30\ndump\n";
        auto lines = runScript(dir, {.lang = c.lang}, script);
        ASSERT_EQ(lines.size(), 4u);
        // As soon as it is typed, and again on OK: the message, the name as typed, the panel open.
        for (int i : {0, 1}) {
            EXPECT_EQ(lines[i]["panels"], nlohmann::json::array({"name"}));
            EXPECT_EQ(lines[i]["panelTexts"]["name"]["Text"], c.tooLong);
            EXPECT_EQ(lines[i]["panelTexts"]["name"]["message"], c.message);
        }
        EXPECT_NE(lines[1]["name"], c.tooLong);
        // Sixteen characters are taken whole.
        EXPECT_EQ(lines[2]["panelTexts"]["name"]["message"], "");
        EXPECT_EQ(lines[3]["panels"], nlohmann::json::array());
        EXPECT_EQ(lines[3]["name"], "Sixteen chars ok");
    }
}
