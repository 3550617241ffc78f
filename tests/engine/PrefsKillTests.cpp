// The store's promise under a hard kill: whenever the process dies, the file holds exactly one flushed
// state, at least as new as the last flush that returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/Log.h"
#include "engine/SqlitePrefs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::SqlitePrefs;

namespace {

std::string padFor(int32_t generation) {
    // Sizes that move across page boundaries and into overflow pages from one flush to the next.
    std::string pad;
    const std::string unit = "gen-" + std::to_string(generation) + ";";
    for (int i = 0; i < generation % 97 * 7; ++i) pad += unit;
    return pad;
}

// The child's whole life: continue from the stored generation, flush one new generation after another,
// and report each one through the pipe after save() has returned true.
[[noreturn]] void runWriter(const fs::path& file, int reportFd) {
    engine::Log::setEcho(false);
    SqlitePrefs prefs(file);
    int32_t generation = prefs.getInt("a");
    for (;;) {
        ++generation;
        prefs.setInt("a", generation);
        prefs.setInt("b", generation);
        prefs.setString("t", "gen-" + std::to_string(generation));
        prefs.setString("pad", padFor(generation));
        prefs.setInt("c", generation);
        if (!prefs.save()) _exit(2);
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(3);
    }
}

}  // namespace

TEST(PrefsKill, EveryKillLeavesExactlyOneFlushedGeneration) {
    TempDir folder("prefs-kill");
    const fs::path dir = folder.dir();
    const fs::path file = dir / "prefs.db";
    engine::ScopedLogSilencer silence;
    engine::Log::clear();

    std::mt19937 rng(20240101);
    // Mostly kills in the middle of the flush loop, some during opening or creating the file.
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    constexpr int kRounds = 220;
    int32_t verified = 0;
    int64_t reportedFlushes = 0;
    int advancedRounds = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runWriter(file, fds[1]);
        }
        close(fds[1]);
        int32_t lastReported = verified;
        int32_t generation = 0;
        // Four rounds in five wait for the writer's first flush of the round, so the kill lands in
        // the middle of the flush loop however slow the build (sanitizers) is; the fifth kills it
        // while it may still be opening or creating the file.
        if (round % 5 != 0) {
            ASSERT_EQ(read(fds[0], &generation, sizeof generation), static_cast<ssize_t>(sizeof generation));
            lastReported = generation;
            ++reportedFlushes;
        }
        // Real time on purpose: the kill has to land at an arbitrary point of real disk writes.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer stopped on its own: " << status;

        while (read(fds[0], &generation, sizeof generation) == sizeof generation) {
            lastReported = generation;
            ++reportedFlushes;
        }
        close(fds[0]);

        SqlitePrefs prefs(file);
        const int32_t a = prefs.getInt("a");
        const std::string name = "gen-" + std::to_string(a);
        ASSERT_GE(a, lastReported) << "a flush that returned true was lost";
        ASSERT_LE(a, lastReported + 1) << "only the flush in flight may have landed unreported";
        ASSERT_EQ(prefs.getInt("b"), a);
        ASSERT_EQ(prefs.getInt("c"), a);
        if (a > 0) {
            ASSERT_EQ(prefs.getString("t"), name);
            ASSERT_EQ(prefs.getString("pad"), padFor(a));
            ASSERT_EQ(prefs.entries().size(), 5u);
        } else {
            ASSERT_TRUE(prefs.entries().empty());
        }
        if (a > verified) ++advancedRounds;
        verified = a;
    }

    for (const auto& line : engine::Log::snapshot())
        EXPECT_NE(line.level, engine::LogLevel::Error) << "a kill looked like damage: " << line.text;
    // The kills must have hit a store that was busy writing, not one that never got going.
    EXPECT_GT(reportedFlushes, kRounds);
    EXPECT_GT(advancedRounds, kRounds / 2);
}
