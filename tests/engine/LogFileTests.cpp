// The window's log file: lines appended as the log echoes them, rotated into <name>.1 before the
// file would pass its limit, so the disk holds at most about twice the limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "engine/LogFile.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p).rdbuf();
    return ss.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("hoglet-logfile-" + std::to_string(std::random_device{}()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LogFileTest, RotatesBeforeTheLimitAndKeepsOneOlderFile) {
    std::string error;
    fs::path file = dir_ / "state" / "hoglet.log";  // the folder is created
    auto log = engine::RotatingLogFile::open(file, 1000, error);
    ASSERT_TRUE(log) << error;
    std::string line(99, 'x');
    line += '\n';
    for (int i = 0; i < 35; ++i) log->write(std::to_string(i % 10) + line.substr(1));
    EXPECT_LE(fs::file_size(file), 1000u);
    ASSERT_TRUE(fs::exists(dir_ / "state" / "hoglet.log.1"));
    EXPECT_LE(fs::file_size(dir_ / "state" / "hoglet.log.1"), 1000u);
    EXPECT_FALSE(fs::exists(dir_ / "state" / "hoglet.log.2"));
    // 35 lines of 100 bytes, 10 to a file: lines 30..34 in the current file, 20..29 in the older one.
    EXPECT_EQ(fs::file_size(file), 500u);
    EXPECT_EQ(readAll(file).substr(0, 1), "0");
    EXPECT_EQ(fs::file_size(dir_ / "state" / "hoglet.log.1"), 1000u);
}

TEST_F(LogFileTest, AppendsToWhatAnEarlierRunLeft) {
    std::string error;
    fs::path file = dir_ / "hoglet.log";
    {
        auto first = engine::RotatingLogFile::open(file, 1000, error);
        ASSERT_TRUE(first) << error;
        first->write("[warning] first run\n");
    }
    auto second = engine::RotatingLogFile::open(file, 1000, error);
    ASSERT_TRUE(second) << error;
    second->write("[warning] second run\n");
    EXPECT_EQ(readAll(file), "[warning] first run\n[warning] second run\n");
}

TEST_F(LogFileTest, TheSinkGetsTheLinesFromTheEchoLevelUp) {
    std::vector<std::string> got;
    engine::ScopedLogSilencer quiet;  // the sink still gets its lines while standard error is silenced
    engine::LogLevel before = engine::Log::echoLevel();
    engine::Log::setSink([&got](std::string_view line) { got.emplace_back(line); });
    engine::Log::setEchoLevel(engine::LogLevel::Warning);
    engine::Log::debug("hidden");
    engine::Log::errorTrace("a trace");
    engine::Log::warning("shown");
    engine::Log::setEchoLevel(engine::LogLevel::Debug);
    engine::Log::errorTrace("a trace");
    engine::Log::setSink({});
    engine::Log::setEchoLevel(before);
    EXPECT_EQ(got, (std::vector<std::string>{"[warning] shown\n", "[error] a trace\n"}));
}

TEST_F(LogFileTest, UnwritableFolderIsAnError) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    std::string error;
    EXPECT_FALSE(engine::RotatingLogFile::open(dir_ / "plain" / "hoglet.log", 1000, error));
    EXPECT_NE(error.find("cannot create the log folder"), std::string::npos) << error;
}

}  // namespace
