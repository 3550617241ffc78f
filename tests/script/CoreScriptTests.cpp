// The script mode's core commands, through the real binary.
#include <gtest/gtest.h>

#include "support/ScriptSession.h"

namespace {

// No settings file at all (and so the server address the program was built with).
std::vector<std::string> args(const TempDir& dir, const std::string& clock = "2024-01-01T00:00:00Z") {
    return scriptArgs(dir, {.clock = clock, .offline = false, .extra = {"--config", "/dev/null/none.json"}});
}

std::vector<std::string> argsNoConfig(const TempDir& dir, const std::string& clock) {
    return scriptArgs(dir, {.clock = clock});
}

// The two runs are separate processes that share only the data folder, so whatever the second one
// reads was stored there by the first.
TEST(CoreScriptTest, PrefsSurviveQuitAndALaterRunIsAColdStartWithTheLaterClock) {
    TempDir dir;
    // The motto's two spaces show that a text value keeps its inner spacing. The comment and the
    // empty line give no answer, so dump's is the only line.
    auto first = runHoglet(argsNoConfig(dir, "2024-01-01T00:00:00Z"),
                           "prefs-set score int 41\n"
                           "prefs-set motto text hello  world\n"
                           "# a comment, then an empty line\n\n"
                           "frames 60\n"
                           "skip 3600\n"
                           "dump\n"
                           "quit\n"
                           "prefs-set never int 1\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto lines = first.jsonLines();
    ASSERT_EQ(lines.size(), 1u) << first.out;
    // 60 frames at 1/60 second add 1 second and the skip adds 3600, which takes 00:00:00 to
    // 01:00:01.
    EXPECT_EQ(lines[0]["clock"], "2024-01-01T01:00:01+00:00")
        << "60 frames are one second, skip moves an hour";
    EXPECT_EQ(lines[0]["prefs"]["score"], 41);
    EXPECT_EQ(lines[0]["prefs"]["motto"], "hello  world");
    EXPECT_TRUE(lines[0]["scenes"].is_array());

    // This script has no quit: the end of the input also ends the run with exit code 0. Four reads
    // and a dump make five answers.
    auto second = runHoglet(argsNoConfig(dir, "2024-01-05T00:00:00Z"),
                            "prefs-get score\nprefs-get motto\nprefs-get never\nprefs-get missing\ndump\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto l2 = second.jsonLines();
    ASSERT_EQ(l2.size(), 5u);
    EXPECT_EQ(l2[0], (nlohmann::json{{"key", "score"}, {"type", "int"}, {"value", 41}}));
    EXPECT_EQ(l2[1], (nlohmann::json{{"key", "motto"}, {"type", "text"}, {"value", "hello  world"}}));
    EXPECT_EQ(l2[2]["type"], "absent") << "nothing after quit runs";
    EXPECT_EQ(l2[3], (nlohmann::json{{"key", "missing"}, {"type", "absent"}, {"value", nullptr}}));
    // No frame was stepped, so the clock is exactly the flag's time and does not continue from the
    // first run's.
    EXPECT_EQ(l2[4]["clock"], "2024-01-05T00:00:00+00:00");
}

TEST(CoreScriptTest, BadCommandsAnswerAnErrorTheScriptGoesOnAndTheExitCodeIsOne) {
    TempDir dir;
    // Six bad commands in order: an unknown name, a count that is no number, a negative count, an
    // unknown type, a value too large for a 32-bit int (at most 2147483647), and a missing key.
    // The valid prefs-set answers nothing, so the seventh line comes from the last prefs-get.
    auto r = runHoglet(argsNoConfig(dir, "2024-01-01T00:00:00Z"),
                       "jump 3\n"
                       "frames many\n"
                       "frames -1\n"
                       "prefs-set k float 1.5\n"
                       "prefs-set k int 99999999999\n"
                       "prefs-get\n"
                       "prefs-set k int 7\n"
                       "prefs-get k\n");
    EXPECT_EQ(r.exitCode, 1);
    auto lines = r.jsonLines();
    ASSERT_EQ(lines.size(), 7u) << r.out;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(lines[i].contains("error")) << lines[i];
    EXPECT_EQ(lines[6]["value"], 7);
}

TEST(CoreScriptTest, LogAnswersTheLinesSinceThePreviousLog) {
    TempDir dir;
    auto r = runHoglet(argsNoConfig(dir, "2024-01-01T00:00:00Z"), "log\nfoo\nlog\nlog\n");
    auto lines = r.jsonLines();
    ASSERT_EQ(lines.size(), 4u);
    for (int i : {0, 2, 3}) ASSERT_TRUE(lines[i]["log"].is_array());
    // The second log is not required to be empty, because `foo` ran since the first one.
    EXPECT_TRUE(lines[3]["log"].empty()) << "nothing new since the previous log";
}

TEST(CoreScriptTest, FlagErrorsAreClearAndStopTheProgram) {
    TempDir dir;
    // Exit code 2 marks a refused flag, unlike the 1 of a script that ran with bad commands.
    auto r = runProcess(HOGLET_BINARY, {"--headless", "--clock", "yesterday"}, "");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--clock"), std::string::npos);
    auto bad = runProcess(HOGLET_BINARY, {"--headless", "--script", "-", "--config", "/no/such/file.json"},
                          "dump\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("settings file"), std::string::npos);
    // Help is a success: it goes to standard output with code 0.
    auto help = runProcess(HOGLET_BINARY, {"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--script"), std::string::npos);
    (void)args;
}

}  // namespace
