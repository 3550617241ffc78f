// The saved pet through the real binary when its store misbehaves: a store that cannot be opened at
// start and opens later, and a damaged store. The player hears of both in their language, and the
// pet on disk is never replaced by one made up while it could not be read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/LiveSession.h"
#include "support/ScriptSession.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> args(const std::string& dataDir, const std::string& clock,
                              const std::string& lang = "en") {
    return {"--data-dir", dataDir, "--clock", clock,
            "--lang",     lang,    "--set",   "server.baseUrl=http://127.0.0.1:9/"};
}

// Another program holding the store for itself: every other connection finds it locked.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the store");
        exec("PRAGMA locking_mode=EXCLUSIVE");
        exec("BEGIN EXCLUSIVE");
        exec("SELECT count(*) FROM prefs");
    }
    ~ExclusiveHold() { release(); }
    void release() {
        if (!db_) return;
        exec("COMMIT");
        sqlite3_close(db_);
        db_ = nullptr;
    }
    // A text entry as the store holds it (read through the holding connection).
    std::string text(const std::string& key) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "SELECT text_value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::string out =
            sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        return out;
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
};

// Closes the dialogs in front (the new pet's welcome) until the one titled `title` is up.
nlohmann::json closeDialogsUntil(LiveSession& game, const std::string& title) {
    nlohmann::json d = game.dumpAfter("");
    for (int i = 0; i < 4 && !d["dialog"].is_null() && d["dialog"]["title"] != title; ++i)
        d = game.dumpAfter("panel-click close\nframes 2\n");
    return d;
}

}  // namespace

TEST(SaveStoreScript, AStoreThatCouldNotBeOpenedIsNeverOverwrittenAndItsPetLoadsOnceItOpens) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    // A pet adopted on 1 January and named.
    auto first =
        runHoglet(args(data, "2024-01-01T00:00:00Z"),
                  "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n"
                  "press menu\nframes 30\npress name\nframes 30\ninput Bristle\npanel-click ok\nframes 2\n"
                  "dump\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    ASSERT_EQ(first.jsonLines().back()["name"], "Bristle") << first.out;
    const std::string adopted = first.jsonLines().back()["prefs"]["firstSaveDate"];

    // Two months later the game starts while another program holds the store.
    ExclusiveHold hold(data + "/prefs.db");
    LiveSession game(args(data, "2024-03-01T00:00:00Z"));
    game.send("frames 400\n");
    nlohmann::json d = closeDialogsUntil(game, "Your pet can't be loaded or saved");
    ASSERT_FALSE(d["dialog"].is_null()) << d.dump();
    EXPECT_EQ(d["dialog"]["title"], "Your pet can't be loaded or saved");
    EXPECT_EQ(
        d["dialog"]["msg"],
        "Another copy of the game is using the save.\nThe game keeps trying and won't save over your pet.");
    // What runs meanwhile is a stand-in; going to the background does not write it anywhere.
    EXPECT_EQ(d["day"], "Day 1");
    d = game.dumpAfter("panel-click close\nframes 2\npause\nframes 2\nresume\nframes 2\n");
    EXPECT_EQ(hold.text("firstSaveDate"), adopted);

    // The other program lets go: within the retry period the stored pet comes back, as it was.
    hold.release();
    d = game.dumpAfter("advance 6\nframes 30\n");
    EXPECT_EQ(d["name"], "Bristle");
    EXPECT_EQ(d["day"], "Day 61");
    EXPECT_EQ(d["prefs"]["firstSaveDate"], adopted);
    EXPECT_TRUE(d["dialog"].is_null()) << d["dialog"].dump();
    game.send("pause\nquit\n");
    EXPECT_EQ(game.finish(), 0) << game.errors();

    auto after = runHoglet(args(data, "2024-03-02T00:00:00Z"), "frames 400\ndump\nquit\n");
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.jsonLines().back()["name"], "Bristle");
    EXPECT_EQ(after.jsonLines().back()["prefs"]["firstSaveDate"], adopted);
}

TEST(SaveStoreScript, ADamagedStoreIsKeptAsideAndThePlayerToldWhereInTheirLanguage) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* lang;
        const char* title;
        const char* before;
    };
    const Case cases[] = {
        {"zero-length", "", "en", "Your saved pet couldn't be read",
         "The save was damaged. The damaged file was kept at:\n"},
        {"not a database", std::string(4096, '\x5a'), "zh-Hans", "无法读取已保存的宠物",
         "存档已损坏。损坏的文件已保留在：\n"},
        {"cut-off header", std::string("SQLite format 3\0", 16) + std::string(80, '\x01'), "ja",
         "保存されたペットを読み込めませんでした",
         "セーブデータが壊れていました。壊れたファイルはここに残してあります：\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string data = dir.path() + "/data";
        fs::create_directories(data);
        std::ofstream(data + "/prefs.db", std::ios::binary) << c.bytes;
        LiveSession game(args(data, "2024-01-01T00:00:00Z", c.lang));
        game.send("frames 400\n");
        nlohmann::json d = closeDialogsUntil(game, c.title);
        ASSERT_FALSE(d["dialog"].is_null()) << d.dump();
        EXPECT_EQ(d["dialog"]["title"], c.title);
        const fs::path kept = fs::absolute(data + "/prefs.db.damaged-1");
        EXPECT_EQ(d["dialog"]["msg"], c.before + kept.string());
        game.send("panel-click close\nquit\n");
        EXPECT_EQ(game.finish(), 0) << game.errors();
        // The damaged bytes are kept as they were, for the player or support to look at (an empty
        // file holds nothing to keep; opening it wrote a header into it).
        ASSERT_TRUE(fs::exists(kept));
        std::ifstream in(kept, std::ios::binary);
        std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!c.bytes.empty()) {
            EXPECT_TRUE(held == c.bytes) << c.what << ": the kept file changed";
        }
    }
}
