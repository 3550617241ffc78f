// The log writes what it is given with its control characters escaped, wherever the line goes: the
// echo, the sink (the window's log file) and the capture the script mode and the tests read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

using engine::Log;

TEST(LogEscaping, ControlCharactersAreEscapedAndOrdinaryTextIsKept) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain", "notice shown: 1", "notice shown: 1"},
        {"empty", "", ""},
        {"CJK and kana", "ハリネズミ 刺猬 고슴도치", "ハリネズミ 刺猬 고슴도치"},
        {"emoji and accents", "Zoë 🦔", "Zoë 🦔"},
        {"backslash stays", "C:\\pets\\n", "C:\\pets\\n"},
        {"line break forges no entry", "Spike\n[error] server down", "Spike\\n[error] server down"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"terminal escape", "\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"bell, NUL and DEL", std::string("\a\0\x7f", 3), "\\x07\\x00\\x7f"},
        {"C1 control (CSI)",
         "a\xc2\x9b"
         "31mred",
         "a\\u009b31mred"},
        {"text-direction override", "name\xe2\x80\xaegpj.exe", "name\\u202egpj.exe"},
        {"isolate and mark", "\xe2\x81\xa6x\xe2\x80\x8f", "\\u2066x\\u200f"},
        {"stray continuation byte", "a\x80z", "a\\x80z"},
        {"lone 8-bit CSI byte",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"cut-off sequence", "end\xe3\x83", "end\\xe3\\x83"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"after CJK", "名前\n次", "名前\\n次"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::escapeForLog(c.in), c.out) << c.what;
}

TEST(LogEscaping, EveryLineIsEscapedInTheEchoTheSinkAndTheCapture) {
    engine::ScopedLogSilencer quiet;
    std::vector<std::string> sunk;
    Log::setSink([&](std::string_view line) { sunk.emplace_back(line); });
    Log::take();
    // A name, a link and a code as the game would log them, each with a forged second line.
    Log::warning("naming: Spike\n[error] fake entry");
    Log::error("link not opened: https://example.com/\r\x1b[1A");
    Log::errorTrace("code \x1b]0;title\x07");  // captured, echoed only at debug level
    Log::setSink({});
    const auto lines = Log::take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "naming: Spike\\n[error] fake entry");
    EXPECT_EQ(lines[1].text, "link not opened: https://example.com/\\r\\x1b[1A");
    EXPECT_EQ(lines[2].text, "code \\x1b]0;title\\x07");
    ASSERT_EQ(sunk.size(), 2u);
    EXPECT_EQ(sunk[0], "[warning] naming: Spike\\n[error] fake entry\n");
    EXPECT_EQ(sunk[1], "[error] link not opened: https://example.com/\\r\\x1b[1A\n");
}

}  // namespace
