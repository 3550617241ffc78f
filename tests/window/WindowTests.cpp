// The game in a real SDL window on a private X server: screenshots of the loading scene, the main
// scene in two languages, a dialog, the menu and an ad overlay, a photo without the buttons, and real
// X mouse input pressing a button. Skipped (exit code 77) where Xvfb or the window build is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "GameProcess.h"
#include "PngImage.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Window geometry the tests ask for: the canvas (540x960 units) fills it at 5/6 scale.
constexpr int kWindowW = 450, kWindowH = 800;
constexpr double kScale = kWindowW / 540.0;

class Game {
public:
    // The folders a desktop gives a game: photos into the pictures folder of a home of the test's
    // own, named in its user-dirs.dirs as xdg-user-dirs writes it ("Bilder", a German desktop's
    // name), instead of device.picturesPath.
    enum class Pictures { Setting, DesktopHome };

    // `cacheDir`: where rasterised pictures are kept (by default a fresh folder of this game's own).
    explicit Game(const std::string& lang, const std::vector<std::string>& extra = {},
                  Pictures pictures = Pictures::Setting, fs::path cacheDir = {}) {
        if (cacheDir.empty()) cacheDir = dir_ / "cache";
        std::vector<std::string> args = {"--script",   "-",
                                         "--data-dir", (dir_ / "data").string(),
                                         "--clock",    "2024-05-01T09:00:00Z",
                                         "--seed",     "7",
                                         "--lang",     lang,
                                         "--set",      "window.width=" + std::to_string(kWindowW),
                                         "--set",      "window.height=" + std::to_string(kWindowH)};
        // The window's log file goes into the test's folder, not the user's state folder.
        std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy",
                                        "XDG_STATE_HOME=" + (dir_ / "state").string(),
                                        "XDG_CACHE_HOME=" + cacheDir.string()};
        if (pictures == Pictures::Setting) {
            args.insert(args.end(), {"--set", "device.picturesPath=" + (dir_ / "pictures").string()});
        } else {
            fs::path config = dir_ / "home" / ".config";
            fs::create_directories(config);
            std::ofstream(config / "user-dirs.dirs") << "# This file is written by xdg-user-dirs-update\n"
                                                     << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
            env.push_back("HOME=" + (dir_ / "home").string());
            env.push_back("XDG_CONFIG_HOME=" + config.string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        started_ = process_.start(HOGLET_BINARY, args, env, (dir_ / "stderr.log").string(), error);
    }
    ~Game() { finish(); }
    bool started() const { return started_; }
    void send(const std::string& line) { process_.send(line); }
    nlohmann::json ask(const std::string& line) {
        auto j = process_.ask(line);
        return j ? *j : nlohmann::json{{"error", "no answer to: " + line}};
    }
    nlohmann::json dump() { return ask("dump"); }
    std::vector<std::string> panels() {
        auto d = dump();
        std::vector<std::string> out;
        if (d.contains("panels"))
            for (auto& p : d["panels"]) out.push_back(p.get<std::string>());
        return out;
    }
    // Closes the first-launch dialogs.
    void closeDialogs() {
        for (int i = 0; i < 5 && !panels().empty(); ++i) {
            send("panel-click close");
            send("frames 20");
        }
    }
    PngImage shot(const std::string& name) {
        std::string file = (dir_ / (name + ".png")).string();
        auto answer = ask("screenshot " + file);
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        std::string error;
        auto img = PngImage::load(file, error);
        EXPECT_TRUE(img) << error;
        return img ? *img : PngImage();
    }
    const fs::path& dir() const { return dir_; }
    // The game window's X id (xdotool), or empty.
    // The X server may be slow to answer on a busy machine (a run of the whole suite at once missed
    // the window within 5 s once): up to 20 s.
    std::string windowId() {
        for (int i = 0; i < 200; ++i) {
            auto id = runTool("xdotool search --name '^Hoglet$' 2>/dev/null | head -n1");
            if (id && !id->empty()) return *id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    // The window run's log file in its state folder.
    std::string logFileText() {
        std::ifstream in(dir_ / "state" / "hoglet" / "hoglet.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Ends the game (quit), so its files are complete.
    void finish() {
        if (started_) process_.finish();
        started_ = false;
    }
    std::string logText() {
        auto j = ask("log");
        std::string all;
        for (auto& l : j["log"]) all += l["text"].get<std::string>() + "\n";
        return all;
    }

private:
    TempDir folder_{"window"};
    fs::path dir_ = folder_.dir();
    GameProcess process_;
    bool started_ = false;
};

// A canvas box (units) as fractions of the screenshot.
struct Box {
    double x0, y0, x1, y1;
};
Box canvasBox(double x, double y, double w, double h) {
    return {x / 540, y / 960, (x + w) / 540, (y + h) / 960};
}

// With the SDK's banner up, the game's canvas is fitted into the window above the banner's strip
// (84 canvas units at the window's full scale): smaller, and centred across.
constexpr double kBannerStrip = 84 * kScale;
constexpr double kGameScale = static_cast<int>(kWindowH - kBannerStrip) / 960.0;
constexpr double kGameLeft = (kWindowW - 540 * kGameScale) / 2;

// A canvas point of the game, in window pixels, while the banner is up.
std::pair<int, int> gamePoint(double x, double y) {
    return {static_cast<int>(kGameLeft + x * kGameScale), static_cast<int>(y * kGameScale)};
}
std::string gamePointText(double x, double y) {
    auto [px, py] = gamePoint(x, y);
    return std::to_string(px) + " " + std::to_string(py);
}
// A canvas box of the game, as fractions of the window, while the banner is up.
Box gameBox(double x, double y, double w, double h) {
    return {(kGameLeft + x * kGameScale) / kWindowW, y * kGameScale / kWindowH,
            (kGameLeft + (x + w) * kGameScale) / kWindowW, (y + h) * kGameScale / kWindowH};
}

int dark(const PngImage& img, Box b, int threshold = 100) {
    return img.darkPixels(b.x0, b.y0, b.x1, b.y1, threshold);
}
int differing(const PngImage& a, const PngImage& b, Box box) {
    return a.differingPixels(b, box.x0, box.y0, box.x1, box.y1);
}

using WindowTest = ::testing::Test;

TEST_F(WindowTest, LoadingSceneIsDrawnAtTheWindowsSize) {
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 3");
    auto d = game.dump();
    ASSERT_EQ(d["scenes"][0], "Loading") << d.dump();
    PngImage img = game.shot("loading");
    ASSERT_EQ(img.width(), kWindowW);
    ASSERT_EQ(img.height(), kWindowH);
    // The painted background, logo and bar, not a cleared frame.
    EXPECT_GT(img.distinctColours(0, 0, 1, 1), 500);
    // The progress label under the bar ("加载中") is dark text on the pale background.
    EXPECT_GT(dark(img, canvasBox(100, 730, 340, 70)), 40);
    EXPECT_EQ(dark(img, canvasBox(100, 60, 340, 70)), 0) << "only sky above the logo";
}

TEST_F(WindowTest, MainSceneTextDrawnInJapaneseAndChinese) {
    // The day label in the top left and the dialog's title, in two scripts of the CJK font.
    std::map<std::string, PngImage> shots;
    for (std::string lang : {"ja", "zh-Hans"}) {
        Game game(lang);
        ASSERT_TRUE(game.started());
        game.send("frames 600");
        auto d = game.dump();
        ASSERT_EQ(d["scenes"][0], "default") << d.dump();
        ASSERT_EQ(d["lang"], lang == "ja" ? "ja" : "sc") << d.dump();
        shots[lang] = game.shot("main-" + lang);
        const PngImage& img = shots[lang];
        EXPECT_GT(dark(img, canvasBox(10, 15, 200, 55)), 60) << lang << ": day label";
        EXPECT_GT(dark(img, canvasBox(60, 330, 420, 60)), 60) << lang << ": dialog title";
    }
    // Different glyphs where the same labels are.
    EXPECT_GT(differing(shots["ja"], shots["zh-Hans"], canvasBox(10, 15, 200, 55)), 60);
    EXPECT_GT(differing(shots["ja"], shots["zh-Hans"], canvasBox(60, 330, 420, 60)), 200);
}

TEST_F(WindowTest, DialogPanelMenuAndPetAnimation) {
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    ASSERT_EQ(game.panels(), std::vector<std::string>{"dialog"});
    PngImage dialog = game.shot("dialog");
    // The panel's cream card in the middle, with its title and message in dark text.
    Rgb card = dialog.average(0.12, 0.40, 0.20, 0.42);
    EXPECT_GT(card.r, 230);
    EXPECT_GT(card.g, 220);
    EXPECT_GT(dark(dialog, canvasBox(60, 330, 420, 200)), 300);

    game.closeDialogs();
    ASSERT_TRUE(game.panels().empty());
    PngImage before = game.shot("home");
    // The dialog's dim and card are gone from the middle of the screen.
    EXPECT_GT(differing(dialog, before, canvasBox(40, 300, 460, 300)), 20000);

    // Food makes the pet set off towards it: its picture changes with the new animation.
    std::string anim = game.dump()["anim"];
    game.send("press food");
    bool changed = false;
    for (int i = 0; i < 40 && !changed; ++i) {
        game.send("frames 15");
        changed = game.dump()["anim"] != anim;
    }
    EXPECT_TRUE(changed) << "the pet stayed in " << anim;
    PngImage later = game.shot("pet-later");
    EXPECT_GT(differing(before, later, canvasBox(30, 170, 480, 700)), 300);

    game.send("press menu");
    game.send("frames 60");
    auto panels = game.panels();
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back(), "menu");
    PngImage menu = game.shot("menu");
    EXPECT_GT(differing(later, menu, {0, 0, 1, 1}), 5000);
}

TEST_F(WindowTest, WindowRunsLogToTheStateFolderAtTheChosenLevel) {
    // A player's run keeps the file free of debug lines; --verbose writes them there too.
    for (bool verbose : {false, true}) {
        Game game("en", verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{});
        ASSERT_TRUE(game.started());
        game.send("frames 120");
        game.send("key escape");  // the exit panel: the stand-in SDK logs its calls at debug level
        game.send("frames 30");
        EXPECT_FALSE(game.logText().empty()) << "the capture holds every line whatever the level";
        game.finish();
        std::string file = game.logFileText();
        if (verbose)
            EXPECT_NE(file.find("[debug] "), std::string::npos) << file;
        else
            EXPECT_EQ(file.find("[debug] "), std::string::npos) << file;
    }
}

// Not a check: with HOGLET_SCREENSHOTS_OUT=DIR it writes the software centre's screenshots
// (packaging/screenshots/main.png and menu.png are made this way).
TEST_F(WindowTest, StoreScreenshots) {
    const char* out = std::getenv("HOGLET_SCREENSHOTS_OUT");
    if (!out || !*out) GTEST_SKIP() << "set HOGLET_SCREENSHOTS_OUT=DIR to write the screenshots";
    Game game("en", {"--review-mode"});  // the game without the publisher's test ads
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    game.closeDialogs();
    game.send("press food");
    game.send("frames 50");
    PngImage main = game.shot("store-main");
    game.send("frames 120");
    game.send("press menu");
    game.send("frames 60");
    PngImage menu = game.shot("store-menu");
    fs::create_directories(out);
    fs::copy_file(game.dir() / "store-main.png", fs::path(out) / "main.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(game.dir() / "store-menu.png", fs::path(out) / "menu.png",
                  fs::copy_options::overwrite_existing);
}

TEST_F(WindowTest, PhotosGoToThePicturesFolderTheDesktopNames) {
    Game game("en", {}, Game::Pictures::DesktopHome);
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    game.closeDialogs();
    game.send("press picture");  // the storage permission first, as on a phone; allowing takes it
    game.send("frames 10");
    game.send("panel-click allow");
    game.send("frames 150");
    ASSERT_FALSE(game.dump()["offer"].is_null()) << "the photo's end (its offer) was reached";
    std::vector<fs::path> photos;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(game.dir() / "home", ec))
        if (e.path().extension() == ".png") photos.push_back(e.path());
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].parent_path(), game.dir() / "home" / "Bilder" / "Tobu");
}

// The kept canvas, where only the changed boxes are drawn again, looks exactly like the frame drawn
// whole: the same game (same seed and clock) played twice side by side, once each way, through a
// dialog closing, the pet walking to its food, a panel opening over the home.
TEST_F(WindowTest, CanvasDrawnInChangedBoxesEqualsTheWholeFrame) {
    Game cached("en", {"--verbose"});
    Game whole("en", {"--set", "window.cacheLayers=false"});
    ASSERT_TRUE(cached.started());
    ASSERT_TRUE(whole.started());
    struct Step {
        const char* name;
        std::vector<std::string> lines;
    };
    std::vector<Step> steps = {
        {"dialog", {"frames 600"}},
        {"closed", {"panel-click close", "frames 20", "panel-click close", "frames 20"}},
        {"food", {"press food", "frames 30"}},
        {"walking", {"frames 45"}},
        {"menu", {"press menu", "frames 60"}},
        {"menu-later", {"frames 120"}},
    };
    for (const Step& step : steps) {
        for (Game* g : {&cached, &whole})
            for (const std::string& line : step.lines) g->send(line);
        ASSERT_EQ(cached.dump()["anim"], whole.dump()["anim"])
            << step.name << ": the two games drifted apart";
        PngImage a = cached.shot(std::string("cached-") + step.name);
        PngImage b = whole.shot(std::string("whole-") + step.name);
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        EXPECT_EQ(a.differingPixels(b, 0, 0, 1, 1, 0), 0) << step.name;
    }
    // The second game's process holds the first one's script pipe too: it ends first.
    whole.finish();
    cached.finish();
    std::string log = cached.logFileText();
    // The cached game really drew most changed frames in boxes, not whole.
    auto at = log.find("in changed boxes ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(std::stol(log.substr(at + 17)), 10) << log.substr(at);
}

// Pictures rasterised in one run are kept on disk and read back by the next, which draws the same.
TEST_F(WindowTest, PicturesKeptOnDiskDrawTheSameNextTime) {
    TempDir cache("window-cache");
    PngImage first;
    {
        Game game("en", {}, Game::Pictures::Setting, cache.dir());
        ASSERT_TRUE(game.started());
        game.send("frames 600");
        first = game.shot("first");
    }
    int kept = 0;
    for (auto& e : fs::recursive_directory_iterator(cache.dir() / "hoglet"))
        kept += e.path().extension() == ".rgba";
    EXPECT_GT(kept, 5);
    Game again("en", {}, Game::Pictures::Setting, cache.dir());
    ASSERT_TRUE(again.started());
    again.send("frames 600");
    PngImage second = again.shot("second");
    ASSERT_EQ(first.width(), second.width());
    EXPECT_EQ(first.differingPixels(second, 0, 0, 1, 1, 0), 0);
}

// Every window size has rasterisations of its own: resized 25 times, the window kept 127 MB of them
// on disk. The folder now stays under cache.maxBytes (32 MB by default), the least recently used
// pictures going first, and the pictures of the size in use are still there to draw from.
TEST_F(WindowTest, TheDiskCacheStaysUnderItsLimitThroughManyWindowSizes) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    TempDir cache("window-cache-limit");
    const fs::path folder = cache.dir() / "hoglet";
    auto folderBytes = [&] {
        uintmax_t n = 0;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(folder, ec)) n += e.file_size();
        return n;
    };
    Game game("en", {}, Game::Pictures::Setting, cache.dir());
    ASSERT_TRUE(game.started());
    game.send("frames 300");
    game.closeDialogs();
    const std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    uintmax_t largest = 0;
    for (int i = 0; i < 25; ++i) {
        const int w = 330 + 15 * i, h = 560 + 27 * i;
        ASSERT_TRUE(
            runTool("xdotool windowsize --sync " + win + " " + std::to_string(w) + " " + std::to_string(h)));
        game.send("frames 4");
        game.dump();  // the frames are done
        largest = std::max(largest, folderBytes());
        EXPECT_LE(folderBytes(), uintmax_t{32} << 20) << "after " << w << "x" << h;
    }
    EXPECT_GT(largest, uintmax_t{16} << 20) << "the sizes did fill the cache";
    // The pictures written last, those of the size in use, are kept: a restart draws from them.
    int kept = 0;
    const auto since = fs::file_time_type::clock::now() - std::chrono::seconds(5);
    for (auto& e : fs::directory_iterator(folder)) kept += e.last_write_time() > since;
    EXPECT_GT(kept, 5);
}

// The window's own numbers (and every other) far out of range: each refused with one warning, the
// window opened at its default size and run at its default rate. In the sanitizer pass this is the
// instrumented game: a conversion the numbers made undefined would end it.
TEST_F(WindowTest, NumberSettingsOutOfRangeAreRefusedAndTheWindowOpensAsByDefault) {
    // Read as the game starts (the ads' and toasts' numbers only when one opens: set all the same).
    const char* startKeys[] = {"window.width",         "window.height",         "window.fps",
                               "cache.maxBytes",       "ui.textScale",          "server.timeoutSeconds",
                               "server.maxReplyBytes", "server.maxPictureBytes"};
    const char* laterKeys[] = {"ads.autoCloseSeconds", "ads.firstDelaySeconds", "ads.sessionDelaySeconds",
                               "ads.minIntervalSeconds", "sdk.toastSeconds"};
    for (const char* value : {"1e20", "-1e20", "nan", "4294967746.5"}) {
        std::vector<std::string> extra;
        for (const char* key : startKeys)
            extra.insert(extra.end(), {"--set", std::string(key) + "=" + value});
        for (const char* key : laterKeys)
            extra.insert(extra.end(), {"--set", std::string(key) + "=" + value});
        Game game("en", extra);
        ASSERT_TRUE(game.started());
        game.send("frames 120");
        PngImage img = game.shot("extreme");
        EXPECT_EQ(img.width(), kWindowW) << value;
        EXPECT_EQ(img.height(), kWindowH) << value;
        const std::string log = game.logText();
        for (const char* key : startKeys) {
            const std::string told = std::string("setting ") + key + " is ";
            size_t count = 0;
            for (size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1)) ++count;
            EXPECT_EQ(count, 1u) << key << "=" << value;
        }
    }
}

TEST_F(WindowTest, PhotoLeavesOutTheButtonsAndTheAdOverlayIsDrawn) {
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    game.closeDialogs();
    PngImage home = game.shot("home");
    // The storage permission is asked for once, and allowing it takes the photo.
    game.send("press picture");
    game.send("frames 10");
    ASSERT_EQ(game.panels(), std::vector<std::string>{"permission"});
    game.send("panel-click allow");
    game.send("frames 150");
    auto d = game.dump();
    ASSERT_FALSE(d["offer"].is_null()) << d.dump();

    fs::path photoFile;
    for (auto& e : fs::recursive_directory_iterator(game.dir() / "pictures"))
        if (e.path().extension() == ".png") photoFile = e.path();
    ASSERT_FALSE(photoFile.empty()) << "no photo written";
    std::string error;
    auto photo = PngImage::load(photoFile.string(), error);
    ASSERT_TRUE(photo) << error;
    // The game's frame alone: not the bars beside it, nor the banner's strip under it (the SDK's
    // banner is a native view on the phone, which a capture of the game does not see).
    const int left = static_cast<int>(std::ceil(kGameLeft)),
              width = static_cast<int>(kGameLeft + 540 * kGameScale) - left;
    ASSERT_EQ(photo->width(), width);
    ASSERT_EQ(photo->height(), static_cast<int>(kWindowH - kBannerStrip));
    for (double x : {0.0, 0.99}) {
        Rgb edge = photo->average(x, 0.3, x + 0.01, 0.7);
        EXPECT_GT(edge.r + edge.g + edge.b, 150) << "a black bar at " << x;
    }
    // Against the same frame of the screenshot: the row of buttons above the banner is in the home
    // screenshot and not in the photo, while the labels at the top are in both.
    PngImage frame = home.cropped(left, 0, photo->width(), photo->height());
    EXPECT_GT(differing(frame, *photo, canvasBox(0, 820, 540, 60)), 3000);
    EXPECT_LT(differing(frame, *photo, canvasBox(0, 0, 300, 60)), 200);

    // The full-screen ad (the video the gift box offers): its lilac card over the middle.
    game.send("click gift");
    game.send("frames 2");
    ASSERT_EQ(game.dump()["ad"], "game_win");
    PngImage ad = game.shot("ad");
    Rgb c = ad.average(0.1, 0.75, 0.2, 0.78);
    EXPECT_GT(c.b, c.g) << "lilac card";
    EXPECT_GT(differing(home, ad, canvasBox(40, 200, 460, 560)), 50000);
    game.send("ad-close");
    EXPECT_TRUE(game.dump()["ad"].is_null());
}

TEST_F(WindowTest, RealMouseClickPressesAndClicksTheDialogButton) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    auto first = game.dump()["dialog"];
    ASSERT_FALSE(first.is_null());
    PngImage up = game.shot("button-up");
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty()) << "the game window was not found";

    // The dialog's close button sits at canvas (270, 600), in the game's area above the banner.
    ASSERT_TRUE(
        runTool("xdotool mousemove --window " + win + " " + gamePointText(270, 600) + " mousedown 1"));
    game.send("frames 3");
    PngImage down = game.shot("button-down");
    // Held: the button is drawn pressed, the dialog is still the same.
    EXPECT_GT(differing(up, down, gameBox(170, 560, 200, 80)), 500);
    EXPECT_EQ(game.dump()["dialog"], first);

    ASSERT_TRUE(runTool("xdotool mouseup 1"));
    game.send("frames 30");
    EXPECT_NE(game.dump()["dialog"], first) << "the click closed the first dialog";
}

TEST_F(WindowTest, ResizedWindowLetterboxesTheCanvasAndClicksStillHit) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    auto first = game.dump()["dialog"];
    ASSERT_FALSE(first.is_null());
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    ASSERT_TRUE(runTool("xdotool windowsize --sync " + win + " 700 500"));
    game.send("frames 5");
    PngImage img = game.shot("wide");
    ASSERT_EQ(img.width(), 700);
    ASSERT_EQ(img.height(), 500);
    // The canvas keeps its shape in the middle; black bars left and right.
    double scale = 500.0 / 960, left = (700 - 540 * scale) / 2;
    Rgb bar = img.average(0, 0, left / 700 - 0.01, 1);
    EXPECT_LT(bar.r + bar.g + bar.b, 10);
    EXPECT_GT(img.distinctColours(0.35, 0.1, 0.65, 0.9), 300);
    // The dialog's close button, where the letterboxed canvas puts it.
    int x = static_cast<int>(left + 270 * scale), y = static_cast<int>(600 * scale);
    ASSERT_TRUE(runTool("xdotool mousemove --window " + win + " " + std::to_string(x) + " " +
                        std::to_string(y) + " click 1"));
    game.send("frames 30");
    EXPECT_NE(game.dump()["dialog"], first);
}

TEST_F(WindowTest, TypingIntoTheNamingPanelsFieldThroughTheKeyboard) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    game.closeDialogs();
    game.send("press menu");
    game.send("frames 30");
    game.send("panel-click name");
    game.send("frames 30");
    ASSERT_EQ(game.panels().back(), "name");
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    // The field sits at canvas (270, 460); a click there focuses it, then the keys type.
    std::string at = gamePointText(270, 460);
    ASSERT_TRUE(runTool("xdotool mousemove --window " + win + " " + at + " click 1"));
    game.send("frames 5");
    ASSERT_TRUE(runTool("xdotool type --delay 20 'Bobx' && xdotool key BackSpace"));
    game.send("frames 5");
    game.send("panel-click ok");
    game.send("frames 30");
    EXPECT_EQ(game.dump()["name"], "Bob");
}

TEST_F(WindowTest, EscapeKeyIsTheBackKey) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    game.closeDialogs();
    ASSERT_TRUE(game.panels().empty());
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    // Keys go to the window under the pointer (no window manager on the test display).
    ASSERT_TRUE(runTool("xdotool mousemove --window " + win + " 100 100 key Escape"));
    game.send("frames 10");
    EXPECT_EQ(game.panels(), std::vector<std::string>{"exit"});
}

TEST_F(WindowTest, HiddenWindowPausesTheGame) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 10");
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    game.logText();  // drop what came before
    // The X server tells the game about the change on its own time; on a busy machine that can
    // take more than a few frames, so give it up to a few seconds of frames.
    auto logShowsWithin = [&game](const std::string& line) {
        std::string seen;
        for (int i = 0; i < 60 && seen.find(line) == std::string::npos; ++i) {
            game.send("frames 5");
            seen += game.logText();
        }
        return seen.find(line) != std::string::npos;
    };
    ASSERT_TRUE(runTool("xdotool windowunmap --sync " + win));
    EXPECT_TRUE(logShowsWithin("the game pauses"));
    ASSERT_TRUE(runTool("xdotool windowmap --sync " + win));
    EXPECT_TRUE(logShowsWithin("the game resumes"));
}

// Without a script the window runs in real time under its frame limiter. A rate far below one frame a
// second is refused with a warning and the default used: before, the loop slept 1000 s a frame and
// never saw SIGTERM.
TEST(WindowRealTime, AnAbsurdFrameRateIsRefusedAndSigtermStillEndsTheGame) {
    const fs::path dir = fs::temp_directory_path() / ("hoglet-window-fps-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string log = (dir / "stderr.log").string();
    GameProcess game;
    std::string error;
    ASSERT_TRUE(game.start(HOGLET_BINARY,
                           {"--data-dir", (dir / "data").string(), "--clock", "2024-05-01T09:00:00Z", "--set",
                            "window.fps=0.001", "--set", "server.baseUrl=http://127.0.0.1:9/"},
                           // What counts here is how soon the game ends; the window's system
                           // libraries (D-Bus) leave a few blocks behind at exit, which a leak
                           // check would turn into a failed exit.
                           {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}, log,
                           error))
        << error;
    auto logged = [&] {
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (logged().find("window.fps") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(logged().find("setting window.fps is 0.001: not a number of frames per second from 1 to 1000; "
                            "using 60"),
              std::string::npos)
        << logged();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // into the frame loop's sleeps
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    const int rc = game.finish(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(rc, 0) << logged();
    fs::remove_all(dir);
}

}  // namespace

TEST_F(WindowTest, TheBannerHasItsOwnStripAndTheButtonRowStaysVisibleAndClickable) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en");
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    game.closeDialogs();
    ASSERT_EQ(game.dump()["banner"], true);
    PngImage home = game.shot("banner-home");
    // The button row and its labels are drawn above the banner's strip.
    EXPECT_GT(dark(home, gameBox(0, 914, 540, 24)), 100) << "the buttons' labels";

    // Real clicks on the row reach their buttons: food drops a pellet, menu opens the menu.
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    auto click = [&](double x, double y) {
        ASSERT_TRUE(
            runTool("xdotool mousemove --window " + win + " " + gamePointText(x, y) + " mousedown 1"));
        game.send("frames 3");
        ASSERT_TRUE(runTool("xdotool mouseup 1"));
        game.send("frames 5");
    };
    click(50, 870);
    EXPECT_EQ(game.dump()["pellets"], 1);
    click(490, 870);
    game.send("frames 30");
    ASSERT_FALSE(game.panels().empty());
    EXPECT_EQ(game.panels().back(), "menu");

    // The strip under the game holds the banner alone: the menu's dim over the whole game (and the
    // native card the menu brings) leave it as it was, while the game above changes.
    PngImage menu = game.shot("banner-menu");
    const Box strip{0, (kWindowH - kBannerStrip + 1) / kWindowH, 1, 1};
    EXPECT_LT(differing(home, menu, strip), 50);
    EXPECT_GT(differing(home, menu, gameBox(0, 200, 540, 400)), 5000);
    EXPECT_GT(differing(home, menu, gameBox(0, 830, 540, 80)), 2000) << "the row is dimmed by the menu";
}

TEST_F(WindowTest, EveryPanelsTextFitsItsBoxInEveryLanguage) {
    // Each panel with texts, in each language: every text drawn lies inside its own box (the
    // drawer shrinks it, and wraps it, to fit); none has to be cut, and none is smaller than the
    // game's smallest text, 14 canvas units.
    const std::pair<const char*, const char*> steps[] = {
        {"message", ""},
        {"exit", "key escape\nframes 2"},
        {"question",
         "key escape\nframes 2\npanel-click continue\nframes 2\npanel-click close\nframes 20\n"
         "panel-click close\nframes 20\npress reset\nframes 5"},
        {"menu", "panel-click cancel\nframes 5\npress menu\nframes 30"},
        {"naming", "press name\nframes 30"},
        {"code", "panel-click cancel\nframes 5\npress menu\nframes 30\npress data_transfer_get\nframes 30"},
        {"settings", "panel-click cancel\nframes 5\npress option\nframes 30"},
    };
    // The loading screen's two lines, in the device's language.
    const std::map<std::string, std::pair<std::string, std::string>> loading = {
        {"en", {"Loading: ", "Loading, please wait..."}},
        {"ja", {"読み込み中：", "読み込み中です。しばらくお待ちください…"}},
        {"ko", {"불러오는 중: ", "불러오는 중이에요. 잠시만 기다려 주세요..."}},
        {"zh-Hant", {"載入中：", "正在載入，請稍候……"}},
        {"zh-Hans", {"加载中：", "正在加载，请稍候……"}},
    };
    for (const char* lang : {"en", "ja", "ko", "zh-Hant", "zh-Hans"}) {
        SCOPED_TRACE(lang);
        Game game(lang);
        ASSERT_TRUE(game.started());
        game.send("frames 3");
        bool progress = false, wait = false;
        const auto atLoading = game.dump();
        for (const auto& f : atLoading["textFits"]) {
            const std::string text = f["text"];
            progress = progress || text.rfind(loading.at(lang).first, 0) == 0;
            wait = wait || text == loading.at(lang).second;
        }
        EXPECT_TRUE(progress && wait) << "the loading screen's lines: " << atLoading["textFits"].dump();
        game.send("frames 600");
        for (auto [name, script] : steps) {
            SCOPED_TRACE(name);
            std::string rest = script;
            for (size_t at = 0; at < rest.size();) {
                size_t nl = rest.find('\n', at);
                if (nl == std::string::npos) nl = rest.size();
                game.send(rest.substr(at, nl - at));
                at = nl + 1;
            }
            game.send("frames 2");
            PngImage shot = game.shot(std::string(lang) + "-" + name);
            if (const char* keep = std::getenv("HOGLET_KEEP_SHOTS"))
                fs::copy_file(game.dir() / (std::string(lang) + "-" + name + ".png"),
                              fs::path(keep) / (std::string(lang) + "-" + name + ".png"),
                              fs::copy_options::overwrite_existing);
            auto fits = game.dump()["textFits"];
            ASSERT_TRUE(fits.is_array());
            ASSERT_FALSE(fits.empty());
            for (const auto& f : fits) {
                const auto& box = f["box"];
                const auto& drawn = f["drawn"];
                EXPECT_FALSE(f["cut"].get<bool>()) << f.dump();
                // Drawn pixels are whole: a text of 14 units may round down by half a pixel.
                EXPECT_GE(f["drawnPixels"].get<double>() + 0.5, 14 * f.value("unitPixels", kGameScale))
                    << f.dump();
                EXPECT_GE(drawn[0].get<double>(), box[0].get<double>() - 1) << f.dump();
                EXPECT_GE(drawn[1].get<double>(), box[1].get<double>() - 1) << f.dump();
                EXPECT_LE(drawn[0].get<double>() + drawn[2].get<double>(),
                          box[0].get<double>() + box[2].get<double>() + 1)
                    << f.dump();
                EXPECT_LE(drawn[1].get<double>() + drawn[3].get<double>(),
                          box[1].get<double>() + box[3].get<double>() + 1)
                    << f.dump();
            }
        }
    }
}

namespace {

// Relative luminance of an sRGB colour (0..1).
double luminance(Rgb c) {
    auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The contrast of a drawn text against what is behind it, from the pixels of its drawn rectangle:
// the background is the rectangle's median luminance, the text its most distant 3 % of pixels.
double textContrast(const PngImage& img, const nlohmann::json& drawn) {
    int x0 = std::max(0, static_cast<int>(drawn[0].get<double>()));
    int y0 = std::max(0, static_cast<int>(drawn[1].get<double>()));
    int x1 = std::min(img.width(), static_cast<int>(drawn[0].get<double>() + drawn[2].get<double>()));
    int y1 = std::min(img.height(), static_cast<int>(drawn[1].get<double>() + drawn[3].get<double>()));
    std::vector<double> l;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) l.push_back(luminance(img.at(x, y)));
    if (l.size() < 10) return 0;
    std::sort(l.begin(), l.end());
    double bg = l[l.size() / 2];
    double dark = l[l.size() * 3 / 100], light = l[l.size() - 1 - l.size() * 3 / 100];
    double text = (bg - dark) > (light - bg) ? dark : light;
    return (std::max(bg, text) + 0.05) / (std::min(bg, text) + 0.05);
}

}  // namespace

TEST_F(WindowTest, TheTopmostTextsAndToastsStandOutAtLeast4point5To1) {
    Game game("en", {"--set", "sdk.toastSeconds=60", "--set", "permissions.storage=ask"});
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        PngImage img = game.shot(what);
        auto d = game.dump();
        std::set<std::string> mine;
        std::vector<std::string> panels = game.panels();
        if (!panels.empty())
            for (auto& [name, text] : d["panelTexts"][panels.back()].items())
                mine.insert(text.get<std::string>());
        for (const auto& t : d["toasts"]) mine.insert(t.get<std::string>());
        int checked = 0;
        for (const auto& f : d["textFits"]) {
            if (!mine.count(f["text"].get<std::string>())) continue;
            ++checked;
            EXPECT_GE(textContrast(img, f["drawn"]), 4.5) << f.dump();
        }
        EXPECT_GT(checked, 0);
    };
    check("message");
    game.closeDialogs();
    game.send("press reset");
    game.send("frames 5");
    check("question");
    game.send("panel-click cancel");
    game.send("key escape");
    game.send("frames 5");
    check("exit");
    game.send("panel-click continue");
    game.send("press picture");
    game.send("frames 5");
    check("permission");
    game.send("panel-click allow");
    // Allowing takes the photo: its flash, which whitens the whole screen for a moment, fades first.
    game.send("frames 40");
    check("toast");
}

// Keyboard play: the first minutes (the tutorial's dialogs, food, water, a name, a photo) with real
// X key presses alone; the script only looks.
TEST_F(WindowTest, TheFirstMinutesPlayedWithKeysAlone) {
    if (!toolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    Game game("en", {"--set", "ads.autoCloseSeconds=600"});
    ASSERT_TRUE(game.started());
    game.send("frames 600");
    std::string win = game.windowId();
    ASSERT_FALSE(win.empty());
    // Keys go to the window under the pointer (no window manager on the test display); it rests in
    // a corner and never clicks.
    ASSERT_TRUE(runTool("xdotool mousemove --window " + win + " 2 2"));
    // A key press, then frames; the dump waits for them to have run.
    auto key = [&](const std::string& keys) {
        EXPECT_TRUE(runTool("xdotool key --delay 40 " + keys)) << keys;
        game.send("frames 6");
        game.dump();
    };
    // Tab until the ring is on `name` (at most `tries` presses).
    auto tabTo = [&](const std::string& name, int tries = 40) {
        for (int i = 0; i < tries; ++i) {
            if (game.dump()["focus"] == name) return true;
            key("Tab");
        }
        return game.dump()["focus"] == name;
    };

    // The tutorial: the first key shows the ring on the dialog's button, Enter presses it.
    auto welcome = game.dump()["dialog"];
    ASSERT_FALSE(welcome.is_null());
    PngImage before = game.shot("keys-before");
    key("Tab");
    EXPECT_EQ(game.dump()["focus"], "close");
    PngImage ring = game.shot("keys-ring");
    // The ring around the dialog's button at canvas (270, 600), 200x72: dark pixels just outside it.
    EXPECT_GT(differing(before, ring, gameBox(160, 556, 220, 8)), 150);
    EXPECT_LT(differing(before, ring, gameBox(0, 0, 540, 300)), 50) << "nothing else changed";
    key("Return");
    auto feedTip = game.dump()["dialog"];
    ASSERT_FALSE(feedTip.is_null());
    EXPECT_NE(feedTip, welcome);
    // The ring moved on to the next dialog's button by itself.
    key("Return");
    ASSERT_TRUE(game.panels().empty()) << game.dump()["panels"];

    // An interstitial that follows an action (when the ad cap lets one through) is closed from the
    // keyboard too: the ring is on its close button.
    auto closeAnyAd = [&] {
        auto d = game.dump();
        if (d["ad"].is_null()) return;
        EXPECT_EQ(d["focus"], "close") << "the ring is on the ad's close button";
        key("Return");
        EXPECT_TRUE(game.dump()["ad"].is_null());
    };
    // F drops food.
    key("f");
    EXPECT_EQ(game.dump()["pellets"], 1);
    closeAnyAd();
    game.send("frames 240");
    EXPECT_NE(game.dump()["hunger"], "70%") << "the pet ate";

    // W changes the water: then its dialog.
    key("w");
    closeAnyAd();
    game.send("frames 150");
    auto water = game.dump()["dialog"];
    ASSERT_FALSE(water.is_null());
    key("Return");
    ASSERT_TRUE(game.panels().empty());

    // M opens the menu; Tab reaches the name button; the field takes the typing after Enter.
    key("m");
    game.send("frames 30");
    ASSERT_TRUE(tabTo("name"));
    key("Return");
    game.send("frames 10");
    ASSERT_EQ(game.panels().back(), "name");
    ASSERT_TRUE(tabTo("input"));
    key("Return");
    ASSERT_TRUE(runTool("xdotool type --delay 40 'Bobx'"));
    game.send("frames 5");
    key("BackSpace Return");  // Enter ends the typing
    ASSERT_TRUE(tabTo("ok"));
    key("Return");
    game.send("frames 30");
    EXPECT_EQ(game.dump()["name"], "Bob");
    ASSERT_TRUE(game.panels().empty()) << game.dump()["panels"];  // naming closed the menu
    // M also closes the menu it opened.
    key("m");
    game.send("frames 30");
    ASSERT_EQ(game.panels(), std::vector<std::string>{"menu"});
    key("m");
    game.send("frames 30");
    ASSERT_TRUE(game.panels().empty()) << game.dump()["panels"];

    // P takes a photo once the storage permission is granted from the keyboard.
    key("p");
    ASSERT_EQ(game.panels(), std::vector<std::string>{"permission"});
    ASSERT_TRUE(tabTo("allow"));
    key("Return");
    key("p");
    game.send("frames 150");
    bool photo = false;
    for (auto& e : fs::recursive_directory_iterator(game.dir() / "pictures"))
        photo = photo || e.path().extension() == ".png";
    EXPECT_TRUE(photo) << "no photo written";
}

namespace {

// The welcome dialog as drawn with `extra` settings, and the menu 2 frames and 60 frames after it
// opens, and the screen a third of a second into the water change's fade.
struct Looks {
    PngImage dialog, menuEarly, menuLate, beforeWater, waterFade;
};
Looks looksWith(const std::vector<std::string>& extra) {
    Looks l;
    Game game("en", extra);
    EXPECT_TRUE(game.started());
    game.send("frames 600");
    l.dialog = game.shot("dialog");
    game.closeDialogs();
    game.send("press menu");
    game.send("frames 2");
    l.menuEarly = game.shot("menu-early");
    game.send("frames 60");
    l.menuLate = game.shot("menu-late");
    game.send("press menu_close");
    game.send("frames 60");
    l.beforeWater = game.shot("before-water");
    game.send("press water");
    game.send("frames 1");
    if (!game.dump()["ad"].is_null()) game.send("ad-close");
    game.send("frames 20");
    l.waterFade = game.shot("water-fade");
    return l;
}

}  // namespace

// The reading settings, each against the ordinary look: larger text, stronger outlines and text
// plates at high contrast, and no fades with reduced motion.
TEST_F(WindowTest, TextScaleHighContrastAndReducedMotionChangeHowTheGameLooks) {
    Looks plain = looksWith({});
    Looks large = looksWith({"--set", "ui.textScale=1.6"});
    Looks contrast = looksWith({"--set", "ui.highContrast=true"});
    Looks still = looksWith({"--set", "ui.reducedMotion=true"});

    // The dialog button's "Close" is drawn larger (more dark pixels), still inside the button.
    Box closeLabel = gameBox(180, 574, 180, 52);
    int plainInk = dark(plain.dialog, closeLabel), largeInk = dark(large.dialog, closeLabel);
    EXPECT_GT(largeInk, plainInk * 3 / 2) << plainInk << " -> " << largeInk;
    EXPECT_LT(differing(plain.dialog, large.dialog, gameBox(0, 0, 540, 20)), 50) << "nothing spills out";

    // High contrast keeps the game's look: the dialog's card stays its cream around the title (no
    // white plate, no inversion), the title is darker on it (at least 7:1), the button's outline
    // is stronger, and the captions over the scene sit on plates with a dark rim.
    Box title = gameBox(60, 335, 420, 50);
    const PngImage& img = contrast.dialog;
    int ax = static_cast<int>(title.x0 * img.width()), bx = static_cast<int>(title.x1 * img.width());
    int ay = static_cast<int>(title.y0 * img.height()), by = static_cast<int>(title.y1 * img.height());
    int white = 0, plainWhite = 0;
    std::vector<double> lum;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            Rgb c = contrast.dialog.at(x, y), p = plain.dialog.at(x, y);
            white += c.r >= 250 && c.g >= 250 && c.b >= 250;
            plainWhite += p.r >= 250 && p.g >= 250 && p.b >= 250;
            lum.push_back(luminance(c));
        }
    EXPECT_LT(plainWhite, 100) << "the ordinary card is cream, not white";
    EXPECT_LT(white, 100) << "and so is the high-contrast one";
    Rgb card = contrast.dialog.average(title.x0, title.y0, title.x1, title.y1),
        plainCard = plain.dialog.average(title.x0, title.y0, title.x1, title.y1);
    EXPECT_LT(
        std::abs(card.r - plainCard.r) + std::abs(card.g - plainCard.g) + std::abs(card.b - plainCard.b), 40)
        << "the card keeps its colour";
    std::sort(lum.begin(), lum.end());
    ASSERT_FALSE(lum.empty());
    double background = lum[lum.size() / 2], ink = lum[lum.size() / 100];
    EXPECT_GE((background + 0.05) / (ink + 0.05), 7.0);
    // The dialog button's left rim (the button spans canvas 170..370 across, 564..636 down).
    Box rim = gameBox(168, 584, 14, 32);
    EXPECT_GT(dark(contrast.dialog, rim), dark(plain.dialog, rim) + 40)
        << dark(plain.dialog, rim) << " -> " << dark(contrast.dialog, rim);
    // The captions under the button row, over the home's floor: each on a plate with a dark rim.
    Box captions = gameBox(0, 898, 540, 52);
    EXPECT_GT(dark(contrast.beforeWater, captions, 80), dark(plain.beforeWater, captions, 80) + 300)
        << dark(plain.beforeWater, captions, 80) << " -> " << dark(contrast.beforeWater, captions, 80);

    // Reduced motion: the menu is fully there at once; the ordinary one is still fading in.
    Box whole = gameBox(0, 0, 540, 960);
    EXPECT_LT(differing(still.menuEarly, still.menuLate, whole), 300);
    EXPECT_GT(differing(plain.menuEarly, plain.menuLate, whole), 20000);
    // ... and the water change does not fade the screen to black.
    Box middle = gameBox(100, 300, 340, 300);
    double plainDrop = luminance(plain.beforeWater.average(middle.x0, middle.y0, middle.x1, middle.y1)) -
                       luminance(plain.waterFade.average(middle.x0, middle.y0, middle.x1, middle.y1));
    double stillDrop = luminance(still.beforeWater.average(middle.x0, middle.y0, middle.x1, middle.y1)) -
                       luminance(still.waterFade.average(middle.x0, middle.y0, middle.x1, middle.y1));
    EXPECT_GT(plainDrop, 0.1);
    EXPECT_LT(stillDrop, 0.03);
}

namespace {

// Every text drawn on the welcome dialog over the home, on the menu and on the settings page, as
// drawn with `extra` settings in `lang`.
std::vector<nlohmann::json> textsWith(const std::string& lang, const std::vector<std::string>& extra) {
    Game game(lang, extra);
    EXPECT_TRUE(game.started());
    std::vector<nlohmann::json> screens;
    auto take = [&] {
        game.send("frames 2");
        screens.push_back(game.dump()["textFits"]);
    };
    game.send("frames 600");
    take();
    game.closeDialogs();
    game.send("press menu");
    game.send("frames 60");
    take();
    game.send("press option");
    game.send("frames 60");
    take();
    return screens;
}

}  // namespace

// The largest text size against the ordinary one, in every language: every text is drawn larger
// (the small captions of the head-up display and the button row and the panels' titles too), and
// none has to be cut.
TEST_F(WindowTest, TheLargestTextSizeEnlargesEveryTextInEveryLanguage) {
    for (const char* lang : {"en", "ja", "ko", "zh-Hant", "zh-Hans"}) {
        SCOPED_TRACE(lang);
        auto plain = textsWith(lang, {});
        auto large = textsWith(lang, {"--set", "ui.textScale=1.6"});
        ASSERT_EQ(plain.size(), large.size());
        for (size_t s = 0; s < plain.size(); ++s) {
            ASSERT_EQ(plain[s].size(), large[s].size()) << "screen " << s;
            for (size_t i = 0; i < plain[s].size(); ++i) {
                const auto& a = plain[s][i];
                const auto& b = large[s][i];
                // In canvas units, so the two runs compare whatever their scale.
                double before = a["drawnPixels"].get<double>() / a.value("unitPixels", kGameScale);
                double after = b["drawnPixels"].get<double>() / b.value("unitPixels", kGameScale);
                EXPECT_FALSE(b["cut"].get<bool>()) << b.dump();
                EXPECT_GE(after, before * 1.08) << a.dump() << "\n -> " << b.dump();
                // The small texts, the captions above all, grow the most.
                if (before <= 16.5) {
                    EXPECT_GE(after, before * 1.15) << a.dump() << "\n -> " << b.dump();
                }
            }
        }
    }
}
