// Line breaking in the game's five languages, with a measure of fixed widths (a CJK character or a
// full-width mark is 2, anything else 1), so each case shows exactly where a line may end.
#include "engine/render/LineBreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::text::wrapLines;

namespace {

int width(std::string_view s) {
    int w = 0;
    for (size_t at = 0; at < s.size();) {
        auto lead = static_cast<unsigned char>(s[at]);
        size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        w += n >= 3 ? 2 : 1;
        at += n;
    }
    return w;
}

struct Case {
    const char* language;
    const char* text;
    int width;
    std::vector<std::string> lines;
    const char* why;
};

// Marks that close a phrase: no line may start with one.
bool startsWithClosingMark(const std::string& line) {
    for (const char* m :
         {"。", "、", "，", "．", "！", "？", "）", "」", "』", "】", "》", "〉", "ー", "ゃ", "ゅ",
          "ょ", "っ", "ッ", "ャ", "ュ", "ョ", "：", "；", ".",  ",",  "!",  "?",  ")",  ":",  ";"})
        if (line.rfind(m, 0) == 0) return true;
    return false;
}

// Letters of a CJK script on a line (its marks and spaces left out).
int cjkLetters(const std::string& line) {
    int n = 0;
    for (size_t at = 0; at < line.size();) {
        auto lead = static_cast<unsigned char>(line[at]);
        size_t k = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string c = line.substr(at, k);
        if (k >= 3 && c.rfind("\xE3\x80", 0) != 0 && c.rfind("\xEF\xBC", 0) != 0) ++n;
        at += k;
    }
    return n;
}

}  // namespace

TEST(LineBreakTest, EachLanguageBreaksByItsOwnRules) {
    const Case cases[] = {
        // Japanese: between any two characters, but never before a closing mark, a small kana or
        // the prolonged sound mark, and never leaving one character alone on the last line.
        {"ja", "ごはんをたべたよ。", 16, {"ごはんをたべ", "たよ。"}, "a lone たよ would leave 。 alone"},
        {"ja", "おなかがすいたよ", 14, {"おなかがすい", "たよ"}, "no lone よ on the last line"},
        {"ja", "ちょっとまってね", 6, {"ちょっ", "とまっ", "てね"}, "small kana stay with the kana before"},
        {"ja", "「ごはん」をあげた", 10, {"「ごはん」", "をあげた"}, "」 stays on the line it closes"},
        {"ja", "おいしいケーキ", 10, {"おいしい", "ケーキ"}, "ー stays with ケ"},
        {"ja", "名前をつけてね", 100, {"名前をつけてね"}, "a line that fits is one line"},
        // Chinese, simplified and traditional: the same for its punctuation.
        {"zh-Hans",
         "今天天气很好，我们去散步吧。",
         12,
         {"今天天气很", "好，我们去散", "步吧。"},
         "， and 。 end their lines"},
        {"zh-Hans", "给它取个名字吧", 12, {"给它取个名", "字吧"}, "no lone 吧: 字 comes down with it"},
        {"zh-Hant", "幫牠取個名字吧！", 14, {"幫牠取個名", "字吧！"}, "！ stays with 吧, and no lone 吧！"},
        {"zh-Hant", "「好」的說明", 6, {"「好」", "的說明"}, "「 does not end a line, 」 does not start one"},
        // Korean: between words where a line holds them, inside a word only when it must.
        {"ko", "이름을 지어 주세요", 14, {"이름을 지어", "주세요"}, "words kept whole"},
        {"ko",
         "고슴도치가밥을먹었어요",
         8,
         {"고슴도치", "가밥을먹", "었어요"},
         "a word wider than the line breaks between syllables"},
        {"ko", "정말 좋아요!", 8, {"정말", "좋아요!"}, "! stays with its word"},
        // English: at spaces; a word wider than the line is broken between letters.
        {"en", "Feed your hedgehog every day", 10, {"Feed your", "hedgehog", "every day"}, "at spaces"},
        {"en", "Supercalifragilistic", 8, {"Supercal", "ifragili", "stic"}, "a long word"},
        {"en", "Hello, world!", 6, {"Hello,", "world!"}, "punctuation stays with its word"},
        {"en", "One\nTwo three", 5, {"One", "Two", "three"}, "a line feed always ends a line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text + " (" + c.why + ")");
        const auto lines = wrapLines(c.text, c.language, c.width, width);
        EXPECT_EQ(lines, c.lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                EXPECT_FALSE(startsWithClosingMark(lines[i])) << lines[i];
            }
            // Only a line too narrow for two characters may exceed the width with one.
            if (c.width >= 4) {
                EXPECT_LE(width(lines[i]), c.width) << lines[i];
            }
        }
    }
}

TEST(LineBreakTest, RealTextsOfTheGameNeverEndOnALoneCharacter) {
    // A text of the game's table (the away card's forgiven death, with the pet's name) at the widths of their
    // boxes (in this measure's units), in each CJK language: every last line holds at least two characters,
    // and every line fits.
    const std::pair<const char*, const char*> texts[] = {
        {"ja", "ハリネズミはおなかがすいて倒れかけたけど、今回だけは助かったよ。ごはんを忘れないでね！"},
        {"zh-Hans", "刺猬差点饿坏了，这次幸好得救了。记得喂它哦！"},
        {"zh-Hant", "刺蝟差點餓壞了，這次幸好得救了。記得餵牠喔！"},
        {"ko", "고슴도치가 배가 고파 쓰러질 뻔했지만 이번만은 무사했어요. 먹이를 잊지 마세요!"},
    };
    for (auto [language, text] : texts) {
        for (int w = 12; w <= 40; w += 2) {
            SCOPED_TRACE(std::string(language) + " at " + std::to_string(w));
            const auto lines = wrapLines(text, language, w, width);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_GE(cjkLetters(lines.back()), 2) << lines.back();
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_LE(width(lines[i]), w) << lines[i];
                if (i > 0) {
                    EXPECT_FALSE(startsWithClosingMark(lines[i])) << lines[i];
                }
            }
        }
    }
}
