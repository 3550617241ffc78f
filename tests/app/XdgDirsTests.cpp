// The desktop's folders: user-dirs.dirs lines read as xdg-user-dir reads them, and base-directory
// variables that hold relative paths ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/DesktopServices.h"
#include "app/XdgDirs.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks how the desktop's folders are found, on two levels. parseUserDirLine is given single
// lines and a home as arguments, with an empty path meaning that the line gives no folder. The
// other functions read environment variables and user-dirs.dirs, so their tests run in XdgEnvTest,
// which points HOME at a temporary folder.
TEST(XdgDirs, UserDirLines) {
    struct Case {
        const char* line;
        const char* expected;  // "" = the line does not name the folder
    } cases[] = {
        {R"(XDG_PICTURES_DIR="$HOME/Pictures")", "/home/p/Pictures"},
        {R"(XDG_PICTURES_DIR="$HOME/Bilder")", "/home/p/Bilder"},
        {R"(  XDG_PICTURES_DIR="/srv/photos")", "/srv/photos"},
        {R"(XDG_PICTURES_DIR="$HOME/My \"Best\" Pics")", "/home/p/My \"Best\" Pics"},
        {R"(XDG_PICTURES_DIR="$HOME/")", ""},  // the home itself: switched off
        {R"(XDG_PICTURES_DIR="$HOME")", ""},
        {R"(XDG_PICTURES_DIR="Pictures")", ""},       // neither $HOME/… nor absolute
        {R"(XDG_PICTURES_DIR=$HOME/Pictures)", ""},   // not quoted
        {R"(XDG_PICTURES_DIR="$HOME/Pictures)", ""},  // not closed
        {R"(XDG_PICTURESQUE_DIR="$HOME/x")", ""},
        {R"(XDG_DOWNLOAD_DIR="$HOME/Downloads")", ""},
        {R"(# XDG_PICTURES_DIR="$HOME/Old")", ""},
        {R"(XDG_PICTURES_DIR="$HOMEWORK/x")", ""},
    };
    // Names must match whole: `$HOMEWORK/x` is refused although it begins with `$HOME`, and so is
    // a key that merely starts like the wanted one.
    for (const auto& c : cases)
        EXPECT_EQ(parseUserDirLine(c.line, "PICTURES", "/home/p"), fs::path(c.expected)) << c.line;
}

// The environment is shared by the whole process, so a changed variable would leak into later
// tests. A test that sets one not listed in SetUp has to add it there.
class XdgEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            const char* old = std::getenv(v);
            // The value is copied because a later setenv may invalidate getenv's pointer. An unset
            // variable is kept as nullopt, so TearDown can remove it again instead of leaving it
            // set but empty.
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    TempDir home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(XdgEnvTest, RelativeBaseDirectoriesAreIgnored) {
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(xdgStateHome(), fs::path(home_.path()) / ".local/state");
    setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
    EXPECT_EQ(xdgStateHome(), fs::path("/var/tmp/state"));
    // Without a home and without the variable there is no such folder: nothing is guessed.
    unsetenv("HOME");
    // Set again because the absolute path from above would give an answer even without a home.
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(xdgStateHome(), fs::path());
    EXPECT_EQ(xdgUserDir("PICTURES"), fs::path());
}

TEST_F(XdgEnvTest, PicturesFolderFromUserDirsElseHomePictures) {
    fs::path config = fs::path(home_.path()) / "cfg";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Must run before the file is written: it covers the fallback while the configuration folder
    // does not even exist.
    EXPECT_EQ(desktopPicturesDir(), fs::path(home_.path()) / "Pictures") << "no user-dirs.dirs";
    fs::create_directories(config);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                             << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                             << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(desktopPicturesDir(), fs::path(home_.path()) / "Bilder");
}

}  // namespace
