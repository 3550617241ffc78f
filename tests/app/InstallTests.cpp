// `cmake --install` into a prefix of its own, and the installed game run from there: it finds its
// assets beside itself (not in the source tree), --assets still wins, and the desktop's files are
// where a desktop looks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/RunProcess.h"
#include "support/ScriptSession.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir();
        install_ = new ProcessResult(
            runProcess(HOGLET_CMAKE, {"--install", HOGLET_BUILD_DIR, "--prefix", prefix_->path()}));
    }
    static void TearDownTestSuite() {
        delete install_;
        delete prefix_;
    }
    void SetUp() override { ASSERT_EQ(install_->exitCode, 0) << install_->out << install_->err; }
    static fs::path prefix() { return prefix_->path(); }
    static fs::path game() { return prefix() / "games" / "hoglet"; }

    // A headless script run of the installed game on a fresh data folder; answers the last dump.
    static nlohmann::json dumpOfInstalled(const std::vector<std::string>& extra = {}) {
        TempDir data;
        std::vector<std::string> args = {"--headless",           "--script",  "-",
                                         "--data-dir",           data.path(), "--clock",
                                         "2024-01-01T00:00:00Z", "--lang",    "en"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = runProcess(game().string(), args, "frames 300\ndump\nquit\n", {{"TZ", "UTC"}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        auto lines = r.jsonLines();
        return lines.empty() ? nlohmann::json() : lines.back();
    }

    static TempDir* prefix_;
    static ProcessResult* install_;
};
TempDir* InstallTest::prefix_ = nullptr;
ProcessResult* InstallTest::install_ = nullptr;

TEST_F(InstallTest, PutsEachFileWhereTheDesktopLooks) {
    for (const char* f :
         {"games/hoglet", "share/hoglet/Master/StringMaster.csv", "share/hoglet/Font/ja/1.font",
          "share/applications/com.hoglet.Hoglet.desktop", "share/metainfo/com.hoglet.Hoglet.metainfo.xml",
          "share/icons/hicolor/scalable/apps/com.hoglet.Hoglet.svg",
          "share/icons/hicolor/256x256/apps/com.hoglet.Hoglet.png", "share/man/man6/hoglet.6.gz"})
        EXPECT_TRUE(fs::is_regular_file(prefix() / f)) << f;
#ifdef HOGLET_SERVER_BINARY
    EXPECT_TRUE(fs::is_regular_file(prefix() / "bin/hoglet-server"));
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share/man/man8/hoglet-server.8.gz"));
#endif
    // What only the Debian packages carry stays out of a plain install.
    EXPECT_FALSE(fs::exists(prefix() / "lib/systemd"));
    EXPECT_FALSE(fs::exists(prefix() / "share/doc/hoglet/changelog.gz"));
}

TEST_F(InstallTest, InstalledGameReadsItsOwnAssetsAndAssetsFlagStillWins) {
    auto version = runProcess(game().string(), {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "hoglet 1.4\n");

    // Mark the installed string master's default pet name: the installed game must show it.
    fs::path master = prefix() / "share/hoglet/Master/StringMaster.csv";
    std::stringstream text;
    text << std::ifstream(master).rdbuf();
    std::string marked = std::regex_replace(text.str(), std::regex("\nDEFAULT_NAME,([^,]*),Hedgehog,"),
                                            "\nDEFAULT_NAME,$1,Installed Hedgehog,");
    ASSERT_NE(marked, text.str());
    std::ofstream(master, std::ios::trunc) << marked;

    auto installed = dumpOfInstalled();
    EXPECT_EQ(installed["scenes"][0], "default") << installed.dump();
    EXPECT_EQ(installed["name"], "Installed Hedgehog") << "the installed game read other assets";

    auto flagged = dumpOfInstalled({"--assets", std::string(HOGLET_SOURCE_DIR) + "/assets"});
    EXPECT_EQ(flagged["name"], "Hedgehog");

    // Moved elsewhere, the installation still finds its assets.
    TempDir moved;
    fs::path to = fs::path(moved.path()) / "opt";
    fs::copy(prefix(), to, fs::copy_options::recursive);
    TempDir data;
    auto r = runProcess((to / "games/hoglet").string(),
                        {"--headless", "--script", "-", "--data-dir", data.path(), "--lang", "en"},
                        "frames 300\ndump\nquit\n");
    auto lines = r.jsonLines();
    ASSERT_FALSE(lines.empty()) << r.err;
    EXPECT_EQ(lines.back()["name"], "Installed Hedgehog");
}

TEST_F(InstallTest, SourceTreeBinaryUsesTheSourceAssets) {
    TempDir data;
    auto r = runHoglet({"--data-dir", data.path(), "--lang", "en"}, "frames 300\ndump\nquit\n");
    auto lines = r.jsonLines();
    ASSERT_FALSE(lines.empty()) << r.err;
    EXPECT_EQ(lines.back()["name"], "Hedgehog");
}

}  // namespace
