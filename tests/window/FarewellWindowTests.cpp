// The farewell as a player sees it, in a real SDL window on a private X server, in all five
// languages: Start Over's second question for an older pet, the goodbye over the emptied home
// without the banner, then the card with the pet's name
// and the days together, every one of its texts inside its box, then the new pet's welcome with the
// home and the banner back. HOGLET_FAREWELL_SHOTS_OUT=DIR keeps the screenshots there.
// Skipped (exit code 77) where Xvfb or the window build is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "GameProcess.h"
#include "PngImage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWindowW = 450, kWindowH = 800;
constexpr int64_t kStartUnix = 1714554000;  // 2024-05-01T09:00:00Z, the game's manual clock

// The stored form of the moment kStartUnix + offset (local time in UTC, marked 100-ns ticks).
std::string storedMoment(int64_t offsetSeconds) {
    int64_t ticks = (kStartUnix + offsetSeconds) * 10000000LL + 621355968000000000LL;
    uint64_t marked = static_cast<uint64_t>(ticks) | (uint64_t{1} << 63);
    return std::to_string(static_cast<int64_t>(marked));
}

class FarewellGame {
public:
    explicit FarewellGame(const std::string& lang) {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("hoglet-farewell-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<std::string> args = {"--script",   "-",
                                         "--data-dir", (dir_ / "data").string(),
                                         "--clock",    "2024-05-01T09:00:00Z",
                                         "--seed",     "7",
                                         "--lang",     lang,
                                         "--set",      "window.width=" + std::to_string(kWindowW),
                                         "--set",      "window.height=" + std::to_string(kWindowH)};
        std::string error;
        started_ = process_.start(HOGLET_BINARY, args, {"SDL_AUDIODRIVER=dummy", "TZ=UTC"},
                                  (dir_ / "stderr.log").string(), error);
        if (!started_) return;
        send("frames 400");
        for (int i = 0; i < 5 && !dump()["panels"].empty(); ++i) send("panel-click close");
    }
    ~FarewellGame() {
        if (started_) process_.finish();
        fs::remove_all(dir_);
    }
    bool started() const { return started_; }
    void send(const std::string& line) { process_.send(line); }
    nlohmann::json dump() {
        auto j = process_.ask("dump");
        return j ? *j : nlohmann::json{{"error", "no answer"}};
    }
    PngImage shot(const std::string& name) {
        fs::path file = dir_ / (name + ".png");
        auto answer = process_.ask("screenshot " + file.string());
        EXPECT_TRUE(answer && !answer->contains("error"));
        if (const char* out = std::getenv("HOGLET_FAREWELL_SHOTS_OUT"); out && *out) {
            fs::create_directories(out);
            fs::copy_file(file, fs::path(out) / file.filename(), fs::copy_options::overwrite_existing);
        }
        std::string error;
        auto img = PngImage::load(file.string(), error);
        EXPECT_TRUE(img) << error;
        return img ? *img : PngImage();
    }

private:
    fs::path dir_;
    GameProcess process_;
    bool started_ = false;
};

// Screen fractions of a box in canvas units when the canvas fills the whole window (no banner).
int differing(const PngImage& a, const PngImage& b, double x, double y, double w, double h) {
    return a.differingPixels(b, x / 540, y / 960, (x + w) / 540, (y + h) / 960, 24);
}

TEST(FarewellWindow, TheFarewellInEveryLanguage) {
    struct Case {
        const char* lang;
        const char* title;  // the card's title for the pet "Mochi"
        const char* days;   // its 15 days together
    };
    const Case cases[] = {
        {"en", "Goodbye, Mochi", "15 days together"},   {"ja", "さようなら、Mochi", "15日間の思い出"},
        {"zh-Hant", "再見了，Mochi", "一起度過的15天"}, {"zh-Hans", "再见了，Mochi", "一起度过的15天"},
        {"ko", "안녕, Mochi", "15일의 추억"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        FarewellGame game(c.lang);
        ASSERT_TRUE(game.started());
        game.send("prefs-set playerName text Mochi");
        game.send("prefs-set DIE_COUNT_SAVE_KEY int 1");
        game.send("prefs-set firstSaveDate text " + storedMoment(-86400 * 11));
        game.send("frames 10");
        ASSERT_TRUE(game.dump()["banner"].get<bool>());
        PngImage home = game.shot(std::string("home-") + c.lang);

        // Start Over on this pet of twelve days asks a second time, by its name and days; Cancel.
        game.send("press reset");
        game.send("frames 20");
        game.send("panel-click ok");
        game.send("frames 20");
        auto again = game.dump();
        ASSERT_TRUE(again["dialog"].is_object());
        EXPECT_EQ(again["dialog"]["question"], true);
        EXPECT_NE(again["dialog"]["msg"].get<std::string>().find("Mochi"), std::string::npos);
        EXPECT_NE(again["dialog"]["msg"].get<std::string>().find("12"), std::string::npos);
        game.shot(std::string("again-") + c.lang);
        for (const auto& f : again["textFits"]) {
            if (f["text"] == again["dialog"]["msg"]) {
                EXPECT_FALSE(f["cut"].get<bool>()) << f.dump();
            }
        }
        game.send("panel-click cancel");
        game.send("frames 20");
        ASSERT_EQ(game.dump()["state"], "NORMAL");

        // Three and a half days away with nothing to eat: the goodbye over the emptied home.
        game.send("skip 300000");
        game.send("frames 70");
        auto dying = game.dump();
        ASSERT_EQ(dying["state"], "CANT_UPDATE_WAITING");
        EXPECT_EQ(dying["farewell"]["phase"], "quiet");
        EXPECT_FALSE(dying["banner"].get<bool>());
        EXPECT_EQ(dying["bgm"], "bgm_farewell");
        PngImage goodbye = game.shot(std::string("goodbye-") + c.lang);
        EXPECT_GT(differing(home, goodbye, 0, 0, 540, 140), 5000) << "the display plate is gone";

        // A pause over the empty home, then the card.
        game.send("panel-click close");
        game.send("advance 1.5");
        auto pause = game.dump();
        EXPECT_EQ(pause["farewell"]["phase"], "pause");
        EXPECT_EQ(pause["dialog"], nullptr);
        PngImage empty = game.shot(std::string("empty-") + c.lang);
        game.send("advance 3.5");
        auto card = game.dump();
        ASSERT_EQ(card["farewell"]["phase"], "card") << card["farewell"].dump();
        EXPECT_EQ(card["farewell"]["title"], c.title);
        EXPECT_EQ(card["farewell"]["days"], c.days);
        PngImage cardShot = game.shot(std::string("card-") + c.lang);
        EXPECT_GT(differing(empty, cardShot, 0, 100, 540, 500), 20000) << "the card covers the home";
        int fits = 0;
        for (const auto& f : card["textFits"]) {
            const std::string text = f["text"];
            if (text != c.title && text != c.days && text != card["farewell"]["body"]) continue;
            ++fits;
            EXPECT_FALSE(f["cut"].get<bool>()) << f.dump();
        }
        EXPECT_EQ(fits, 3) << card["textFits"].dump();

        // The new pet, its welcome, the home and the banner back.
        game.send("advance 7");
        auto welcome = game.dump();
        EXPECT_EQ(welcome["state"], "NORMAL");
        EXPECT_EQ(welcome["farewell"], nullptr);
        EXPECT_TRUE(welcome["banner"].get<bool>());
        EXPECT_TRUE(welcome["dialog"].is_object());
        EXPECT_NE(welcome["bgm"], "bgm_farewell");
        game.shot(std::string("welcome-") + c.lang);
    }
}

}  // namespace
