// The growth album through the real binary: a photos folder with things in it the game never wrote
// (pipes, folders, devices, big or damaged files where notes belong), and the photos of two pets,
// one after the other, the way a player who started over keeps them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "support/ScriptSession.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kBoot = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n";
const char* kOpenAlbum = "press menu\nframes 2\npress album\nframes 2\n";

}  // namespace

// What may lie in a note's place, and whether the photo beside it keeps its details. The notes are
// written here by hand, as anything else on the machine could write them.
TEST(AlbumScript, ANoteIsReadOnlyWhenItIsASmallRegularFileWithValuesTheGameCouldHaveWritten) {
    TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "pictures" / "Tobu";
    fs::create_directories(folder);
    const std::string good = R"({"day":3,"size":"5.5cm","takenAt":"2024-01-01T01:01:01Z"})";
    struct Case {
        const char* what;
        std::function<void(const fs::path& note)> make;
    };
    auto text = [](std::string t) { return [t](const fs::path& note) { std::ofstream(note) << t; }; };
    const Case cases[] = {
        // Opening a pipe for reading waits for a writer: the game hung there, beyond SIGTERM.
        {"a named pipe", [](const fs::path& note) { ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0); }},
        // Reading a folder failed the listing itself: every photo was hidden.
        {"a folder", [](const fs::path& note) { fs::create_directory(note); }},
        {"a link to a device", [](const fs::path& note) { fs::create_symlink("/dev/zero", note); }},
        {"a device",
         [](const fs::path& note) {
             // Only a superuser may make one; a link to one stands in otherwise.
             if (::mknod(note.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                 fs::create_symlink("/dev/zero", note);
         }},
        {"a good note padded past 64 KB", text(good + std::string(64 * 1024, ' '))},
        {"day 0", text(R"({"day":0,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})")},
        {"day 1e300", text(R"({"day":1e300,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})")},
        {"a size that is no length",
         text(R"({"day":2,"size":"\u001b[2Jfive","takenAt":"2024-01-01T00:00:00Z"})")},
        {"a moment that is none", text(R"({"day":2,"size":"5cm","takenAt":"yesterday"})")},
        {"a moment before 1970", text(R"({"day":2,"size":"5cm","takenAt":"1969-07-20T20:17:00Z"})")},
    };
    std::map<std::string, std::string> whatOf;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "20241110" + std::to_string(10 + i) + ".png";
        std::ofstream(folder / name) << "png";
        cases[i].make(fs::path(folder / name).concat(".json"));
        whatOf[name] = cases[i].what;
    }
    std::ofstream(folder / "2024111.png") << "png";
    std::ofstream(folder / "2024111.png.json") << good;

    // A game that hung on the pipe would be killed at the time-out.
    auto args = scriptArgs(
        dir, {.lang = "en", .extra = {"--set", "device.picturesPath=" + dir.path() + "/pictures"}});
    args.insert(args.begin(), {"--headless", "--script", "-"});
    ProcessResult r =
        runProcess(HOGLET_BINARY, args,
                   std::string(kBoot) + kOpenAlbum + "dump\npanel-click next\nframes 1\ndump\nquit\n",
                   {{"TZ", "UTC"}}, 30);
    ASSERT_EQ(r.exitCode, 0) << "the album hung or failed: " << r.err.substr(0, 2000);
    auto lines = r.jsonLines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    ASSERT_TRUE(lines[0]["album"]["page"].is_object()) << lines[0]["album"];
    // Every photo is listed, none hidden by another's note.
    EXPECT_EQ(lines[0]["album"]["page"]["photos"], std::size(cases) + 1);
    std::set<std::string> seen;
    for (const auto& line : lines)
        for (const auto& shown : line["album"]["page"]["shown"]) {
            const std::string file = shown["file"];
            seen.insert(file);
            if (file == "2024111.png") {
                // The good note beside the bad ones keeps its details.
                EXPECT_EQ(shown["day"], 3);
                EXPECT_EQ(shown["size"], "5.5cm");
                continue;
            }
            SCOPED_TRACE(whatOf[file]);
            EXPECT_TRUE(shown["day"].is_null()) << shown;
            EXPECT_EQ(shown["size"], "") << shown;
        }
    EXPECT_EQ(seen.size(), std::size(cases) + 1);
    // The pipe is left as it was, unread.
    EXPECT_TRUE(fs::is_fifo(folder / "2024111010.png.json"));
}

TEST(AlbumScript, AfterStartingOverTheNewPetsPhotosAndTheEarlierPetsInASectionOfTheirOwn) {
    TempDir dir;
    const std::string pictures = dir.path() + "/pictures";
    // The first pet, named Mochi, in one photo; Start Over (its farewell); the new pet in another.
    const std::string script =
        std::string(kBoot) +
        "press name\nframes 2\ninput Mochi\npanel-click ok\nframes 2\n"
        "press picture\nframes 80\n"
        "skip 90000\nframes 2\n"
        "press menu\nframes 2\npress reset\nframes 2\npanel-click ok\nframes 2\n"
        "panel-click ok\nframes 2\nadvance 20\n" +
        kBoot + "press picture\nframes 80\n" + kOpenAlbum +
        "dump\npanel-click earlier\nframes 1\ndump\npanel-click current\nframes 1\ndump\n";
    auto lines = runScript(
        dir,
        {.lang = "en",
         .extra = {"--set", "permissions.storage=granted", "--set", "device.picturesPath=" + pictures,
                   "--set", "ads.firstDelaySeconds=0", "--set", "ads.minIntervalSeconds=0"}},
        script);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0]["name"], "Hedgehog") << "a new pet came";
    const json& now = lines[0]["album"]["page"];
    EXPECT_EQ(now["photos"], 2);
    EXPECT_EQ(now["section"], "current");
    EXPECT_EQ(now["current"], 1);
    EXPECT_EQ(now["earlier"], 1);
    ASSERT_EQ(now["shown"].size(), 1u);
    EXPECT_EQ(now["shown"][0]["pet"], "Hedgehog");
    EXPECT_EQ(now["shown"][0]["day"], 1);
    EXPECT_EQ(now["heading"], "Hedgehog · with you since 2024-01-02");

    const json& before = lines[1]["album"]["page"];
    EXPECT_EQ(before["section"], "earlier");
    ASSERT_EQ(before["shown"].size(), 1u);
    EXPECT_EQ(before["shown"][0]["pet"], "Mochi");
    EXPECT_EQ(before["heading"], "Mochi · 2024-01-01 – 2024-01-01");
    EXPECT_EQ(lines[2]["album"]["page"]["section"], "current");

    // Each note says whose photo it is: the pet's name and the moment it was adopted.
    int notes = 0;
    for (const auto& e : fs::directory_iterator(pictures + "/Tobu")) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        json note = json::parse(in);
        ASSERT_TRUE(note.contains("pet")) << note;
        EXPECT_TRUE(note["pet"]["name"] == "Mochi" || note["pet"]["name"] == "Hedgehog") << note;
        EXPECT_EQ(note["pet"]["adopted"].get<std::string>().substr(0, 10),
                  note["pet"]["name"] == "Mochi" ? "2024-01-01" : "2024-01-02");
        ++notes;
    }
    EXPECT_EQ(notes, 2);
}
