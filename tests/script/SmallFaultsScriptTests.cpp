// Small faults found by attacking the binary: script arguments far out of range, a settings file
// nested absurdly deep, and the notification list on a full disk. Each now ends in a clear error and
// loses nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ScriptSession.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> args(const std::string& dataDir) {
    return {"--data-dir", dataDir, "--clock", "2024-01-01T00:00:00Z",
            "--lang",     "en",    "--set",   "server.baseUrl=http://127.0.0.1:9/"};
}

}  // namespace

TEST(SmallFaultsScript, OutOfRangeScriptArgumentsAreRefusedAndTheClockAndStoreStayIntact) {
    TempDir dir;
    auto r = runHoglet(args(dir.path()),
                       "frames 400\ndump\nskip 1e15\nskip -1e15\nskip 3000000000\nskip -75000000000\n"
                       "frames 1e12\nadvance 1e15\ntap 1e300 0\nwait-http 1e300\ndump\nquit\n");
    EXPECT_EQ(r.exitCode, 1) << "a refused line fails the script";
    auto lines = r.jsonLines();
    // A dump, seven refusals (the legal skip of 3e9 s, 95 years, answers nothing), a dump.
    ASSERT_EQ(lines.size(), 9u) << r.out;
    const auto& before = lines[0];
    const auto& after = lines[8];
    const char* expected[] = {
        "skip: seconds must lie between -3155760000 and 3155760000, got '1e15'",
        "skip: seconds must lie between -3155760000 and 3155760000, got '-1e15'",
        "skip: seconds must lie between -3155760000 and 3155760000, got '-75000000000'",
        "frames: frame count must be an integer, got '1e12'",
        "advance: seconds must lie between 0 and 166666.666666667, got '1e15'",
        "tap: world x must lie between -1000000 and 1000000, got '1e300'",
        "wait-http: seconds must lie between 0.001 and 3600, got '1e300'",
    };
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(lines[i + 1]["error"], expected[i]);
    EXPECT_EQ(after["prefs"]["firstSaveDate"], before["prefs"]["firstSaveDate"]);
    EXPECT_EQ(after["clock"].get<std::string>().substr(0, 4), "2119")
        << "only the one legal skip moved the clock";
}

TEST(SmallFaultsScript, ASettingsFileNestedTooDeepIsABadSettingsFileNotACrash) {
    TempDir dir;
    const std::string config = dir.path() + "/config.json";
    std::ofstream(config) << "{\"server\":" << std::string(100000, '[') << std::string(100000, ']') << "}";
    auto r = runHoglet({"--data-dir", dir.path() + "/data", "--config", config}, "frames 10\nquit\n");
    EXPECT_EQ(r.exitCode, 2) << r.err.substr(0, 500);
    EXPECT_NE(r.err.find("is not valid JSON: nested deeper than 64 levels"), std::string::npos)
        << r.err.substr(0, 500);

    // The same value on the command line is taken as a text, as any value that is not JSON.
    auto set = runHoglet({"--data-dir", dir.path() + "/data2", "--set",
                          "app.note=" + std::string(50000, '[') + std::string(50000, ']'), "--set",
                          "server.baseUrl=http://127.0.0.1:9/"},
                         "frames 400\nquit\n");
    EXPECT_EQ(set.exitCode, 0) << set.err.substr(0, 500);
}

TEST(SmallFaultsScript, TheNotificationListSurvivesAFullDisk) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    // Going to the background schedules the reminders; the list is kept on disk.
    auto first = runHoglet(
        args(data),
        "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\npause\ndump\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto scheduled = first.jsonLines().back()["notifications"];
    ASSERT_FALSE(scheduled.empty());
    const fs::path list = data + "/notifications.json";
    std::string kept;
    {
        std::ifstream in(list);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(kept.empty());

    // Now every write of the new list fails the way a full disk does (/dev/full answers ENOSPC).
    fs::create_symlink("/dev/full", data + "/notifications.json.tmp");
    auto second = runHoglet(args(data), "frames 400\ndump\nquit\n");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(second.jsonLines().back()["notifications"].empty()) << "coming back cancels them";
    EXPECT_NE(second.err.find("notifications: the list was not saved: cannot write"), std::string::npos)
        << second.err.substr(0, 2000);
    // The old list is still there whole, a plain file.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(list)));
    std::ifstream in(list);
    std::string now(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(now, kept);
}
