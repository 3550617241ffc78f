// The saved pet through the real binary when its store misbehaves: a store held by another program
// at start that is let go later, a store that cannot be written (a read-only folder, a full disk) at
// start or while the game runs, and a damaged store. The player hears of each in their language, no
// new pet is made up in place of one that could not be read, and the pet on disk is never written
// over by anything made meanwhile.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/LiveSession.h"
#include "support/Mounts.h"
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

// Closes the dialogs in front (the growth note) until the one titled `title` is up; `seen` collects
// every title that came before it.
nlohmann::json closeDialogsUntil(LiveSession& game, const std::string& title,
                                 std::vector<std::string>* seen = nullptr) {
    nlohmann::json d = game.dumpAfter("");
    for (int i = 0; i < 4 && !d["dialog"].is_null() && d["dialog"]["title"] != title; ++i) {
        if (seen) seen->push_back(d["dialog"]["title"]);
        d = game.dumpAfter("panel-click close\nframes 2\n");
    }
    return d;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text entry as the store's file holds it now, read beside the running game.
std::string storedText(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT text_value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// A pet adopted on 1 January and named Bristle, in `data`, in the language `lang` (fixed from then
// on); answers its adoption moment.
std::string adoptBristle(const std::string& data, const std::string& lang = "en") {
    auto first =
        runHoglet(args(data, "2024-01-01T00:00:00Z", lang),
                  "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n"
                  "press menu\nframes 30\npress name\nframes 30\ninput Bristle\npanel-click ok\nframes 2\n"
                  "dump\nquit\n");
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    if (first.jsonLines().empty()) return "";
    EXPECT_EQ(first.jsonLines().back()["name"], "Bristle") << first.out;
    return first.jsonLines().back()["prefs"]["firstSaveDate"];
}

const std::string kWelcome = "Welcome, little Hedgehog!";
const std::string kRename =
    "press menu\nframes 30\npress name\nframes 30\ninput Quill\npanel-click ok\nframes 2\n";

}  // namespace

TEST(SaveStoreScript, AStoreHeldByAnotherProgramShowsNoNewPetAndItsPetComesBackByItself) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string adopted = adoptBristle(data);
    ASSERT_FALSE(adopted.empty());

    // Two months later the game starts while another program holds the store.
    ExclusiveHold hold(data + "/prefs.db");
    LiveSession game(args(data, "2024-03-01T00:00:00Z"));
    nlohmann::json d = game.dumpAfter("frames 400\n");
    // The first thing on screen says so; no new pet was made up and nothing welcomes one.
    ASSERT_FALSE(d["dialog"].is_null()) << d.dump();
    EXPECT_EQ(d["dialog"]["title"], "Your pet can't be loaded or saved");
    EXPECT_EQ(d["dialog"]["msg"],
              "Another program is using the save.\nNothing was overwritten. The game keeps trying and brings "
              "your pet back as soon as it can.");
    EXPECT_TRUE(d["dialogQueue"].empty()) << d["dialogQueue"].dump();
    EXPECT_TRUE(d["saveWaiting"].get<bool>());
    EXPECT_TRUE(d["name"].is_null()) << "a pet on screen: " << d["name"];
    EXPECT_TRUE(d["state"].is_null());
    // Closed, the home stays empty; going to the background writes nothing anywhere.
    d = game.dumpAfter("panel-click close\nframes 2\npause\nframes 2\nresume\nframes 2\nadvance 6\n");
    EXPECT_TRUE(d["dialog"].is_null()) << d["dialog"].dump();
    EXPECT_TRUE(d["name"].is_null());
    EXPECT_EQ(hold.text("firstSaveDate"), adopted);
    EXPECT_EQ(hold.text("playerName"), "Bristle");
    game.send("quit\n");
    EXPECT_EQ(game.finish(), 1) << "a quit that could not write must not report success";
    hold.release();

    // Held again at the next start, and let go while the dialog is still up: it goes by itself and
    // the stored pet comes back, as it was, within the retry period.
    ExclusiveHold again(data + "/prefs.db");
    LiveSession next(args(data, "2024-03-01T00:10:00Z"));
    d = next.dumpAfter("frames 400\n");
    ASSERT_EQ(d["dialog"]["title"], "Your pet can't be loaded or saved") << d.dump();
    again.release();
    d = next.dumpAfter("advance 6\nframes 30\n");
    EXPECT_FALSE(d["saveWaiting"].get<bool>());
    EXPECT_EQ(d["name"], "Bristle");
    EXPECT_EQ(d["day"], "Day 61");
    EXPECT_EQ(d["prefs"]["firstSaveDate"], adopted);
    EXPECT_EQ(d["toasts"], nlohmann::json::array({"Your pet is saved again."}));
    std::vector<std::string> titles;
    d = closeDialogsUntil(next, "", &titles);
    for (const auto& t : titles) EXPECT_NE(t, "Your pet can't be loaded or saved");
    for (const auto& t : titles) EXPECT_NE(t, kWelcome);
    next.send("pause\nquit\n");
    EXPECT_EQ(next.finish(), 0) << next.errors();

    auto after = runHoglet(args(data, "2024-03-02T00:00:00Z"), "frames 400\ndump\nquit\n");
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.jsonLines().back()["name"], "Bristle");
    EXPECT_EQ(after.jsonLines().back()["prefs"]["firstSaveDate"], adopted);
}

TEST(SaveStoreScript, AStoreThatCannotBeWrittenAtStartShowsThePetAsSavedAndTouchesNothing) {
    std::string why;
    if (!testmount::privateMounts(why)) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        bool readOnly;  // else a full disk
        const char* lang;
        const char* title;
        const char* msg;
    };
    const Case cases[] = {
        {"read-only folder", true, "en", "Your pet can't be saved",
         "The game isn't allowed to write to its save folder.\nNothing was overwritten. The game keeps "
         "trying "
         "to save; until then, changes last only while the game is open."},
        {"full disk", false, "en", "Your pet can't be saved",
         "The device's storage is full.\nNothing was overwritten. The game keeps trying to save; until then, "
         "changes last only while the game is open."},
        {"full disk", false, "ko", "펫 데이터를 저장할 수 없어요",
         "기기의 저장 공간이 가득 찼어요.\n아무것도 덮어쓰지 않았어요. 게임이 계속 저장을 다시 시도해요. "
         "그때까지의 "
         "변경 사항은 게임을 닫으면 사라져요."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.lang);
        TempDir dir;
        auto disk = testmount::Mount::tmpfs(dir.dir() / "disk", 1 << 20, why);
        ASSERT_TRUE(disk) << why;
        const fs::path data = disk->target() / "data";
        const std::string adopted = adoptBristle(data.string(), c.lang);
        ASSERT_FALSE(adopted.empty());
        const std::string before = fileBytes(data / "prefs.db");
        ASSERT_FALSE(fs::exists(data / "prefs.db-wal")) << "the first run left its journal";

        std::unique_ptr<testmount::Mount> view;
        fs::path played = data;
        if (c.readOnly) {
            view = testmount::Mount::readOnlyView(data, dir.dir() / "view", why);
            ASSERT_TRUE(view) << why;
            played = view->target();
        } else {
            ASSERT_GT(testmount::fillUp(disk->target()), 0u);
        }
        LiveSession game(args(played.string(), "2024-01-02T12:00:00Z", c.lang));
        game.send("frames 400\n");
        std::vector<std::string> titles;
        nlohmann::json d = closeDialogsUntil(game, c.title, &titles);
        ASSERT_FALSE(d["dialog"].is_null()) << d.dump();
        EXPECT_EQ(d["dialog"]["title"], c.title);
        EXPECT_EQ(d["dialog"]["msg"], c.msg);
        // The pet on screen is the saved one; no new one was welcomed.
        EXPECT_EQ(d["prefs"]["firstSaveDate"], adopted);
        EXPECT_EQ(d["day"], c.lang == std::string("en") ? "Day 2" : "2일째");
        EXPECT_FALSE(d["saveWaiting"].get<bool>());
        for (const auto& t : titles) EXPECT_EQ(t.find("Welcome"), std::string::npos) << t;
        // Playing on writes nothing over the saved pet.
        d = game.dumpAfter("panel-click close\nframes 2\n" + kRename +
                           "press food\nframes 60\npause\nresume\n"
                           "advance 6\n");
        EXPECT_EQ(d["name"], "Quill");
        EXPECT_TRUE(d["toasts"].empty()) << "told once, by the dialog: " << d["toasts"].dump();
        EXPECT_TRUE(fileBytes(data / "prefs.db") == before) << "the saved pet was written over";

        if (c.readOnly) {
            game.send("quit\n");
            EXPECT_EQ(game.finish(), 1);
            EXPECT_TRUE(fileBytes(data / "prefs.db") == before);
            continue;
        }
        // Room again: within the retry period everything is written, the changes made meanwhile too.
        fs::remove(disk->target() / "filler");
        d = game.dumpAfter("advance 6\n");
        EXPECT_EQ(d["toasts"].size(), 1u) << d["toasts"].dump();
        EXPECT_EQ(storedText(data / "prefs.db", "playerName"), "Quill");
        EXPECT_EQ(storedText(data / "prefs.db", "firstSaveDate"), adopted);
        game.send("quit\n");
        EXPECT_EQ(game.finish(), 0) << game.errors();
    }
}

TEST(SaveStoreScript, ASaveThatFailsDuringPlayIsToldOnceAndWrittenWhenItCan) {
    std::string why;
    if (!testmount::privateMounts(why)) GTEST_SKIP() << why;
    TempDir dir;
    auto disk = testmount::Mount::tmpfs(dir.dir() / "disk", 1 << 20, why);
    ASSERT_TRUE(disk) << why;
    const fs::path data = disk->target() / "data";
    const std::string adopted = adoptBristle(data.string(), "ja");
    ASSERT_FALSE(adopted.empty());

    LiveSession game(args(data.string(), "2024-01-02T00:00:00Z", "ja"));
    game.send("frames 400\n");
    closeDialogsUntil(game, "");
    // The disk fills up while the player plays: the naming's save fails, and the player hears of it once.
    ASSERT_GT(testmount::fillUp(disk->target()), 0u);
    nlohmann::json d = game.dumpAfter(kRename);
    EXPECT_EQ(d["name"], "Quill");
    EXPECT_EQ(d["toasts"], nlohmann::json::array({"空き容量がなく保存できません。\n再試行します…"}));
    EXPECT_TRUE(d["dialog"].is_null()) << d["dialog"].dump();
    // More saves fail and the retries with them: nothing more is said, the stored pet stays as it was.
    d = game.dumpAfter("press food\nframes 60\npause\nresume\nadvance 12\n");
    EXPECT_TRUE(d["toasts"].empty()) << d["toasts"].dump();
    EXPECT_EQ(storedText(data / "prefs.db", "playerName"), "Bristle");
    // Room again: the next retry writes it, with no save of the game's own to prompt it.
    fs::remove(disk->target() / "filler");
    d = game.dumpAfter("advance 6\n");
    EXPECT_EQ(d["toasts"], nlohmann::json::array({"ふたたび保存できました。"}));
    EXPECT_EQ(storedText(data / "prefs.db", "playerName"), "Quill");
    game.send("quit\n");
    EXPECT_EQ(game.finish(), 0) << game.errors();

    auto after = runHoglet(args(data.string(), "2024-01-02T01:00:00Z"), "frames 400\ndump\nquit\n");
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.jsonLines().back()["name"], "Quill");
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
