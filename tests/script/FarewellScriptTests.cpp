// Start Over on a pet older than a day, through the real binary in each of the five languages: the
// second question names the pet and its days, the farewell (the dump's "farewell") pauses over the
// emptied home in its own music, its card names the pet and the days together, and the new pet
// arrives with its welcome.
#include <gtest/gtest.h>

#include "support/ScriptSession.h"

namespace {

TEST(FarewellScript, StartOverOnAnOlderPetAsksAgainThenSaysGoodbyeInEveryLanguage) {
    struct Case {
        const char* lang;
        const char* again;    // the second question, for a pet of two days
        const char* title;    // the card's title
        const char* days;     // its two days together
        const char* welcome;  // the new pet's welcome (its title)
    };
    const Case cases[] = {
        {"en", "You and Hedgehog have had 2 days together.\nReally say goodbye to Hedgehog and start over?",
         "Goodbye, Hedgehog", "2 days together", "Welcome, little Hedgehog!"},
        {"ja", "ハリネズミとは2日いっしょにすごしてきました。\n本当にお別れして、はじめからやり直す？",
         "さようなら、ハリネズミ", "2日間の思い出", "ハリネズミがやってきた！"},
        {"zh-Hant", "你和刺蝟已經一起度過了2天。\n真的要和刺蝟道別，重新開始嗎？", "再見了，刺蝟",
         "一起度過的2天", "刺蝟來了！"},
        {"zh-Hans", "你和刺猬已经一起度过了2天。\n真的要和刺猬道别，重新开始吗？", "再见了，刺猬",
         "一起度过的2天", "刺猬来了！"},
        {"ko", "고슴도치와 함께한 지 2일이 되었어요.\n정말 고슴도치와 작별하고 처음부터 다시 시작할까요?",
         "안녕, 고슴도치", "2일의 추억", "고슴도치가 왔어요!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        auto lines = runScript(dir, {.clock = "2024-01-01T00:00:00Z", .lang = c.lang},
                               "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n"
                               "skip 100000\nframes 70\n"  // the next day
                               "press reset\nframes 2\npanel-click ok\nframes 2\ndump\n"
                               "panel-click ok\nframes 2\ndump\n"
                               "advance 5\ndump\n"
                               "advance 6\nframes 3\ndump\n");
        ASSERT_EQ(lines.size(), 4u);
        const auto& again = lines[0];
        EXPECT_EQ(again["dialog"]["msg"], c.again);
        EXPECT_EQ(again["dialog"]["question"], true);
        EXPECT_EQ(again["farewell"], nullptr);

        const auto& pause = lines[1];
        EXPECT_EQ(pause["state"], "RESET");
        EXPECT_EQ(pause["dialog"], nullptr);
        EXPECT_EQ(pause["farewell"]["phase"], "pause");
        EXPECT_EQ(pause["farewell"]["card"], false);
        EXPECT_EQ(pause["bgm"], "bgm_farewell");
        EXPECT_EQ(pause["banner"], false);
        EXPECT_EQ(pause["name"], nullptr) << "the pet has gone from the home";

        const auto& card = lines[2];
        EXPECT_EQ(card["farewell"]["phase"], "card");
        EXPECT_EQ(card["farewell"]["title"], c.title);
        EXPECT_EQ(card["farewell"]["days"], c.days);
        EXPECT_EQ(card["prefs"]["firstSaveDate"], again["prefs"]["firstSaveDate"]) << "not reset yet";

        const auto& welcome = lines[3];
        EXPECT_EQ(welcome["state"], "NORMAL");
        EXPECT_EQ(welcome["farewell"], nullptr);
        EXPECT_EQ(welcome["dialog"]["title"], c.welcome);
        EXPECT_EQ(welcome["day"].get<std::string>().find('1') != std::string::npos, true) << welcome["day"];
        EXPECT_NE(welcome["prefs"]["firstSaveDate"], again["prefs"]["firstSaveDate"]);
        EXPECT_EQ(welcome["bgm"], "bgm_1");
        EXPECT_EQ(welcome["banner"], true);
    }
}

}  // namespace
