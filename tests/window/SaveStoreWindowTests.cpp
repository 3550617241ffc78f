// A store the game cannot use, as a player sees it in a real SDL window on a private X server, in
// all five languages: held by another program at start (the empty home with its dialog, then the
// card it waits under, then the pet back with its toast), a save that fails during play (one toast),
// and a full disk or a read-only folder at start (the saved pet with its dialog). Every text is
// checked to fit its box; HOGLET_SAVESTORE_SHOTS_OUT=DIR keeps the screenshots there.
// Skipped (exit code 77) where Xvfb or the window build is missing; the full disk and the read-only
// folder need root for their mounts and are skipped, with the reason, without it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "GameProcess.h"
#include "PngImage.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Texts {
    const char* lang;
    const char* heldTitle;    // the pet could not be loaded
    const char* heldMsg;      // ... because another program holds the save
    const char* waiting;      // the card over the empty home
    const char* savedAgain;   // the toast once it saves again
    const char* saveFailed;   // the toast of a save that failed for want of space
    const char* cannotTitle;  // the pet was read but cannot be saved
    const char* fullCause;    // ... because the disk is full
    const char* roCause;      // ... because the folder may not be written
};

const Texts kLanguages[] = {
    {"ja", "ペットのデータを読み込めず、保存もできません",
     "別のプログラムがセーブデータを使用中です。\nデータは何も上書きしていません。ゲームは再試行を続け、"
     "読み込めしだいペットを呼び戻します。",
     "保存されたペットを待っています…", "ふたたび保存できました。",
     "空き容量がなく保存できません。\n再試行します…", "ペットのデータを保存できません",
     "端末の空き容量がありません。", "保存フォルダーに書き込む権限がありません。"},
    {"en", "Your pet can't be loaded or saved",
     "Another program is using the save.\nNothing was overwritten. The game keeps trying and brings your pet "
     "back as soon as it can.",
     "Waiting for your saved pet…", "Your pet is saved again.",
     "Storage is full: couldn't save.\nTrying again…", "Your pet can't be saved",
     "The device's storage is full.", "The game isn't allowed to write to its save folder."},
    {"zh-Hant", "無法讀取或儲存寵物的資料",
     "存檔正被另一個程式使用中。\n沒有覆蓋任何資料。遊戲會持續重試，一旦能讀取就會帶回你的寵物。",
     "正在等待已儲存的寵物…", "已恢復儲存。", "儲存空間已滿，無法儲存。\n正在重試…", "無法儲存寵物的資料",
     "裝置的儲存空間已滿。", "遊戲沒有寫入存檔資料夾的權限。"},
    {"zh-Hans", "无法读取或保存宠物的数据",
     "存档正在被另一个程序使用。\n没有覆盖任何数据。游戏会不断重试，一旦能读取就会带回你的宠物。",
     "正在等待已保存的宠物…", "已恢复保存。", "存储空间已满，无法保存。\n正在重试…", "无法保存宠物的数据",
     "设备存储空间已满。", "游戏没有写入存档文件夹的权限。"},
    {"ko", "펫 데이터를 불러오거나 저장할 수 없어요",
     "다른 프로그램이 저장 데이터를 사용하고 있어요.\n아무것도 덮어쓰지 않았어요. 게임이 계속 다시 시도하며, "
     "불러올 수 있게 되면 바로 펫을 데려와요.",
     "저장된 펫을 기다리는 중…", "다시 저장할 수 있게 되었어요.",
     "저장 공간이 가득 차서 저장하지 못했어요. 다시 시도할게요…", "펫 데이터를 저장할 수 없어요",
     "기기의 저장 공간이 가득 찼어요.", "저장 폴더에 쓸 권한이 없어요."},
};

// The body that follows the cause in the "cannot be saved" dialog.
std::string cannotBody(const std::string& lang) {
    if (lang == "ja")
        return "データは何も上書きしていません。保存できるまで再試行を続けます。それまでの変更は、"
               "ゲームを閉じると失われます。";
    if (lang == "en")
        return "Nothing was overwritten. The game keeps trying to save; until then, changes last only while "
               "the game is open.";
    if (lang == "zh-Hant")
        return "沒有覆蓋任何資料。遊戲會持續重試儲存；在那之前，變更只保留到關閉遊戲為止。";
    if (lang == "zh-Hans")
        return "没有覆盖任何数据。游戏会不断重试保存；在此之前，更改只保留到关闭游戏为止。";
    return "아무것도 덮어쓰지 않았어요. 게임이 계속 저장을 다시 시도해요. 그때까지의 변경 사항은 게임을 "
           "닫으면 "
           "사라져요.";
}

// Another program holding the store for itself: every other connection finds it locked.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the store");
        for (const char* sql :
             {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "SELECT count(*) FROM prefs"})
            if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    }
    ~ExclusiveHold() { release(); }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// One run of the game on `data`, in a window unless `headless`.
class Game {
public:
    Game(const fs::path& data, const fs::path& logs, const std::string& lang, const std::string& clock,
         bool headless = false) {
        std::vector<std::string> args = {
            "--script", "-", "--data-dir", data.string(), "--clock", clock,
            "--seed",   "7", "--lang",     lang,          "--set",   "server.baseUrl=http://127.0.0.1:9/"};
        if (headless) args.insert(args.begin(), "--headless");
        for (const char* size : {"window.width=450", "window.height=800"})
            args.insert(args.end(), {"--set", size});
        std::string error;
        fs::create_directories(logs);
        started_ = process_.start(HOGLET_BINARY, args,
                                  {"SDL_AUDIODRIVER=dummy", "TZ=UTC", "XDG_STATE_HOME=" + logs.string()},
                                  (logs / "stderr.log").string(), error);
        EXPECT_TRUE(started_) << error;
        logs_ = logs;
    }
    ~Game() {
        if (started_) process_.finish();
    }
    bool started() const { return started_; }
    void send(const std::string& line) { process_.send(line); }
    nlohmann::json dump() {
        auto j = process_.ask("dump");
        return j ? *j : nlohmann::json{{"error", "no answer"}};
    }
    // Closes every panel in front (the dialogs, the card of the time away).
    void closeAll() {
        for (int i = 0; i < 6 && !dump()["panels"].empty(); ++i) {
            send("panel-click close");
            send("frames 2");
        }
    }
    // Closes the dialogs in front until the one titled `title` is up (or none is).
    nlohmann::json dialogUntil(const std::string& title) {
        nlohmann::json d = dump();
        for (int i = 0; i < 4 && d["dialog"].is_object() && d["dialog"]["title"] != title; ++i) {
            send("panel-click close");
            send("frames 2");
            d = dump();
        }
        return d;
    }
    PngImage shot(const std::string& name) {
        fs::path file = logs_ / (name + ".png");
        auto answer = process_.ask("screenshot " + file.string());
        EXPECT_TRUE(answer && !answer->contains("error"));
        if (const char* out = std::getenv("HOGLET_SAVESTORE_SHOTS_OUT"); out && *out) {
            fs::create_directories(out);
            fs::copy_file(file, fs::path(out) / file.filename(), fs::copy_options::overwrite_existing);
        }
        std::string error;
        auto img = PngImage::load(file.string(), error);
        EXPECT_TRUE(img) << error;
        return img ? *img : PngImage();
    }
    int finish() {
        started_ = false;
        return process_.finish();
    }

private:
    GameProcess process_;
    fs::path logs_;
    bool started_ = false;
};

// The text `text` is drawn and nothing of it is cut off.
void expectDrawnWhole(const nlohmann::json& dump, const std::string& text) {
    int found = 0;
    for (const auto& f : dump["textFits"]) {
        if (f["text"] != text) continue;
        ++found;
        EXPECT_FALSE(f["cut"].get<bool>()) << f.dump();
    }
    EXPECT_GT(found, 0) << "not drawn: " << text;
}

// A pet adopted on 1 May and named Bristle, in `data`, in the language `lang` (fixed from then on).
void adoptBristle(const fs::path& data, const fs::path& logs, const std::string& lang) {
    Game setup(data, logs, lang, "2024-05-01T09:00:00Z", true);
    ASSERT_TRUE(setup.started());
    setup.send("frames 400");
    setup.dialogUntil("");
    for (const char* line : {"press menu", "frames 30", "press name", "frames 30", "input Bristle",
                             "panel-click ok", "frames 2"})
        setup.send(line);
    ASSERT_EQ(setup.dump()["name"], "Bristle");
    setup.send("quit");
    ASSERT_EQ(setup.finish(), 0);
}

const char* kRename[] = {"press menu",  "frames 30",      "press name", "frames 30",
                         "input Quill", "panel-click ok", "frames 2"};

TEST(SaveStoreWindow, AStoreHeldAtStartWaitsWithAnEmptyHomeAndBringsThePetBackInEveryLanguage) {
    for (const Texts& t : kLanguages) {
        SCOPED_TRACE(t.lang);
        TempDir dir("savestore-held");
        const fs::path data = dir.dir() / "data";
        adoptBristle(data, dir.dir() / "setup", t.lang);
        ExclusiveHold hold(data / "prefs.db");
        Game game(data, dir.dir() / "game", t.lang, "2024-05-03T09:00:00Z");
        ASSERT_TRUE(game.started());
        game.send("frames 400");

        // No new pet and no welcome: the empty home under the dialog that says why.
        auto d = game.dump();
        ASSERT_TRUE(d["dialog"].is_object()) << d.dump();
        EXPECT_EQ(d["dialog"]["title"], t.heldTitle);
        EXPECT_EQ(d["dialog"]["msg"], t.heldMsg);
        EXPECT_TRUE(d["dialogQueue"].empty());
        EXPECT_TRUE(d["name"].is_null());
        EXPECT_FALSE(d["look"].contains("petRect")) << "a pet is drawn: " << d["look"].dump();
        expectDrawnWhole(d, t.heldTitle);
        expectDrawnWhole(d, t.heldMsg);
        game.shot(std::string("held-") + t.lang);

        // Closed, the card says what the home waits for.
        game.send("panel-click close");
        game.send("frames 10");
        d = game.dump();
        EXPECT_TRUE(d["dialog"].is_null());
        expectDrawnWhole(d, t.waiting);
        PngImage waiting = game.shot(std::string("waiting-") + t.lang);

        // The other program lets go: the stored pet comes back by itself, and the toast says it is safe.
        hold.release();
        nlohmann::json toasts = nlohmann::json::array();
        for (int i = 0; i < 14 && d["saveWaiting"] != false; ++i) {
            game.send("advance 0.5");
            d = game.dump();
            for (const auto& toast : d["toasts"]) toasts.push_back(toast);
        }
        game.send("frames 2");
        d = game.dump();
        EXPECT_EQ(d["name"], "Bristle");
        EXPECT_TRUE(d["look"].contains("petRect"));
        EXPECT_FALSE(d["saveWaiting"].get<bool>());
        EXPECT_EQ(toasts, nlohmann::json::array({t.savedAgain}));
        expectDrawnWhole(d, t.savedAgain);
        PngImage back = game.shot(std::string("back-") + t.lang);
        // The status plate and the pet are back over the home.
        EXPECT_GT(waiting.differingPixels(back, 0, 0, 1, 140.0 / 960, 24), 5000);
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
    }
}

TEST(SaveStoreWindow, AStoreThatCannotBeWrittenIsToldInEveryLanguage) {
    std::string why;
    if (!testmount::privateMounts(why)) GTEST_SKIP() << why;
    for (const Texts& t : kLanguages) {
        SCOPED_TRACE(t.lang);
        TempDir dir("savestore-full");
        auto disk = testmount::Mount::tmpfs(dir.dir() / "disk", 2 << 20, why);
        ASSERT_TRUE(disk) << why;
        const fs::path data = disk->target() / "data";
        adoptBristle(data, dir.dir() / "setup", t.lang);

        {
            // The disk fills up while the player plays: one toast for the save that failed.
            Game game(data, dir.dir() / "play", t.lang, "2024-05-01T12:00:00Z");
            ASSERT_TRUE(game.started());
            game.send("frames 400");
            game.closeAll();
            ASSERT_GT(testmount::fillUp(disk->target()), 0u);
            for (const char* line : kRename) game.send(line);
            auto d = game.dump();
            EXPECT_EQ(d["toasts"], nlohmann::json::array({t.saveFailed}));
            expectDrawnWhole(d, t.saveFailed);
            game.shot(std::string("savefailed-") + t.lang);
            game.send("quit");
            EXPECT_EQ(game.finish(), 1) << "the quit could not write";
        }
        {
            // Still full at the next start (what the last game let go of is taken too): the saved pet,
            // and the dialog that says it cannot be saved.
            testmount::fillUp(disk->target());
            Game game(data, dir.dir() / "full", t.lang, "2024-05-01T13:00:00Z");
            ASSERT_TRUE(game.started());
            game.send("frames 400");
            auto d = game.dialogUntil(t.cannotTitle);
            ASSERT_TRUE(d["dialog"].is_object()) << d.dump();
            EXPECT_EQ(d["dialog"]["title"], t.cannotTitle);
            const std::string msg = std::string(t.fullCause) + "\n" + cannotBody(t.lang);
            EXPECT_EQ(d["dialog"]["msg"], msg);
            EXPECT_EQ(d["name"], "Bristle");
            expectDrawnWhole(d, t.cannotTitle);
            expectDrawnWhole(d, msg);
            game.shot(std::string("full-") + t.lang);
            game.send("quit");
            game.finish();
        }
        fs::remove(disk->target() / "filler");
        {
            // A folder the game may not write to, at start.
            auto view = testmount::Mount::readOnlyView(data, dir.dir() / "view", why);
            ASSERT_TRUE(view) << why;
            Game game(view->target(), dir.dir() / "readonly", t.lang, "2024-05-01T14:00:00Z");
            ASSERT_TRUE(game.started());
            game.send("frames 400");
            auto d = game.dialogUntil(t.cannotTitle);
            ASSERT_TRUE(d["dialog"].is_object()) << d.dump();
            const std::string msg = std::string(t.roCause) + "\n" + cannotBody(t.lang);
            EXPECT_EQ(d["dialog"]["msg"], msg);
            EXPECT_EQ(d["name"], "Bristle");
            expectDrawnWhole(d, msg);
            game.shot(std::string("readonly-") + t.lang);
            game.send("quit");
            game.finish();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) starts no X server and mounts nothing.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!HOGLET_WINDOW_BUILT) {
        std::cout << "SKIPPED: this build has no window (configure with -DHOGLET_BUILD_SDL=ON)\n";
        return 77;
    }
    // Before any child runs: the X server and the games share the test's own mounts.
    std::string why;
    if (!testmount::privateMounts(why)) std::cout << "note: " << why << "\n";
    std::unique_ptr<XServer> x;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (!toolInstalled("Xvfb")) {
            std::cout << "SKIPPED: no DISPLAY and Xvfb is not installed (apt-get install xvfb)\n";
            return 77;
        }
        x = std::make_unique<XServer>();
        std::string error;
        if (!x->start("720x1280x24", error)) {
            std::cout << "SKIPPED: " << error << "\n";
            return 77;
        }
        setenv("DISPLAY", x->display().c_str(), 1);
    }
    int rc = RUN_ALL_TESTS();
    x.reset();
    return rc;
}
