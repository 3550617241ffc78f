// What a run of the real binary holds and shows besides the game: quiet by default, more with
// --verbose or log.level, every line still in the script mode's log; and one game per data folder,
// the lock going with the process however it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/RunProcess.h"
#include "support/ScriptSession.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

bool hasLine(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0 || text.find("\n" + prefix) != std::string::npos;
}

TEST(DesktopSession, QuietUnlessAskedWhileTheLogCommandKeepsEveryLine) {
    struct Case {
        std::vector<std::string> args;
        bool debugShown, warningShown;
    } cases[] = {
        {{}, false, true},
        {{"--verbose"}, true, true},
        {{"--set", "log.level=debug"}, true, true},
        {{"--set", "log.level=info"}, false, true},
        {{"--set", "log.level=error"}, false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"--data-dir",           dir.path(), "--clock",
                                         "2024-01-01T00:00:00Z", "--lang",   "en"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Every start writes debug lines; the stand-in SDK warns about an ad outcome it does not know.
        args.insert(args.end(), {"--set", "ads.outcome.level_win=weird"});
        auto r =
            runHoglet(args, "frames 300\npanel-click close\nframes 10\npress food\nframes 10\nlog\nquit\n");
        std::string what = c.args.empty() ? "(default)" : c.args.back();
        ASSERT_EQ(r.exitCode, 0) << what << r.err;
        EXPECT_EQ(hasLine(r.err, "[debug] "), c.debugShown) << what << "\n" << r.err.substr(0, 2000);
        // The dialogs' traces report nothing wrong: debug lines, never error ones.
        EXPECT_EQ(hasLine(r.err, "[debug] 4444444444444444<<<<<<"), c.debugShown) << what;
        EXPECT_FALSE(hasLine(r.err, "[error] ")) << what << "\n" << r.err.substr(0, 2000);
        auto lines = r.jsonLines();
        ASSERT_FALSE(lines.empty()) << what;
        const auto& log = lines.back()["log"];
        bool capturedDebug = false, capturedTrace = false;
        for (auto& l : log) {
            capturedDebug = capturedDebug || l["level"] == "debug";
            capturedTrace = capturedTrace || (l["level"] == "debug" &&
                                              l["text"].get<std::string>().rfind("4444444444444444", 0) == 0);
        }
        EXPECT_TRUE(capturedDebug) << what << ": the log command returns every line";
        EXPECT_TRUE(capturedTrace) << what;
        EXPECT_EQ(hasLine(r.err, "[warning] publisher SDK stand-in: ads.outcome.level_win"), c.warningShown)
            << what;
    }
}

TEST(DesktopSession, UnknownLogLevelIsAWarningAndTheDefaultIsKept) {
    TempDir dir;
    auto r = runHoglet({"--data-dir", dir.path(), "--set", "log.level=loud"}, "frames 5\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.err, "[warning] log.level: not error, warning, info or debug: loud")) << r.err;
    EXPECT_FALSE(hasLine(r.err, "[debug] ")) << r.err;
}

// A game running in real time (no script) on `dataDir`, ended by a signal.
class RunningGame {
public:
    explicit RunningGame(const std::string& dataDir) {
        std::vector<std::string> args = {HOGLET_BINARY, "--headless", "--data-dir", dataDir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, HOGLET_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Running once the lock file names it.
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            std::ifstream in(dataDir + "/hoglet.lock");
            std::string text;
            std::getline(in, text);
            if (text == std::to_string(pid_)) {
                locked_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~RunningGame() { stop(SIGKILL); }
    pid_t pid() const { return pid_; }
    bool locked() const { return locked_; }
    void stop(int sig) {
        if (pid_ <= 0) return;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

TEST(DesktopSession, SecondGameOnTheSameDataFolderIsRefusedUntilTheFirstDies) {
    TempDir dir, other;
    RunningGame first(dir.path());
    ASSERT_TRUE(first.locked()) << "the first game did not take the folder";

    auto second = runHoglet({"--data-dir", dir.path()}, "dump\nquit\n");
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.find("another hoglet is already running on the data folder " + dir.path()),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("(process " + std::to_string(first.pid()) + ")"), std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "") << "the refused game ran no command";

    // Another folder is another game.
    EXPECT_EQ(runHoglet({"--data-dir", other.path()}, "quit\n").exitCode, 0);

    // Killed outright, the first game cannot clean up: the kernel lets go of the lock.
    first.stop(SIGKILL);
    auto third = runHoglet({"--data-dir", dir.path()}, "quit\n");
    EXPECT_EQ(third.exitCode, 0) << third.err;
}

}  // namespace
