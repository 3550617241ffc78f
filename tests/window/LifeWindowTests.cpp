// The home and the pet as a player sees them, in a real SDL window on a private X server: the pet's
// hunger looks, the water's murk, a different home for each level, the pet staying inside its home
// at every size and never more than two fifths of its width, each home wider than the last, the key
// props above the button row, the living home moving on eight times a second, the head-up display
// clear of the home's art, and a photo without any button.
// Skipped (exit code 77) where Xvfb or the window build is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "GameProcess.h"
#include "PngImage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWindowW = 450, kWindowH = 800;
// The game's manual clock starts here (UTC); stored moments below are relative to it.
constexpr int64_t kStartUnix = 1714554000;  // 2024-05-01T09:00:00Z

// The stored form of a moment kStartUnix + offset (a local time in UTC: the marked 100-ns ticks).
std::string storedMoment(int64_t offsetSeconds) {
    int64_t ticks = (kStartUnix + offsetSeconds) * 10000000LL + 621355968000000000LL;
    uint64_t marked = static_cast<uint64_t>(ticks) | (uint64_t{1} << 63);
    return std::to_string(static_cast<int64_t>(marked));
}

class LifeGame {
public:
    explicit LifeGame(const std::vector<std::string>& extra = {}) {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("hoglet-life-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<std::string> args = {
            "--script", "-", "--data-dir", (dir_ / "data").string(), "--clock", "2024-05-01T09:00:00Z",
            "--seed", "7", "--lang", "en", "--set", "window.width=" + std::to_string(kWindowW), "--set",
            "window.height=" + std::to_string(kWindowH), "--set",
            "device.picturesPath=" + (dir_ / "pictures").string(),
            // no interstitial over the home when a button is pressed
            "--set", "ads.outcome.level_win=failed", "--set", "ads.outcome.level_fail=failed"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        started_ = process_.start(HOGLET_BINARY, args, {"SDL_AUDIODRIVER=dummy", "TZ=UTC"},
                                  (dir_ / "stderr.log").string(), error);
        if (!started_) return;
        // Through the loading scene, then the two first-launch dialogs.
        send("frames 400");
        for (int i = 0; i < 5 && !dump()["panels"].empty(); ++i) send("panel-click close");
    }
    ~LifeGame() {
        if (started_) process_.finish();
        fs::remove_all(dir_);
    }
    bool started() const { return started_; }
    void send(const std::string& line) { process_.send(line); }
    nlohmann::json ask(const std::string& line) {
        auto j = process_.ask(line);
        return j ? *j : nlohmann::json{{"error", "no answer to: " + line}};
    }
    nlohmann::json dump() { return ask("dump"); }
    nlohmann::json look() { return dump()["look"]; }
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

private:
    fs::path dir_;
    GameProcess process_;
    bool started_ = false;
};

// Canvas units (540 x 960) as fractions of the screenshot. The stand-in's banner is up in these
// games: it takes a strip of its own at the bottom, and the game's canvas is fitted, centred, into
// the rest of the window.
struct Box {
    double x0, y0, x1, y1;
};
constexpr double kBannerStrip = 84;  // canvas units
Box canvasBox(double x, double y, double w, double h) {
    const double scale = (960 - kBannerStrip) / 960;  // of the window's height and width
    const double left = (1 - scale) / 2;
    return {left + x / 540 * scale, y / 960 * scale, left + (x + w) / 540 * scale, (y + h) / 960 * scale};
}
Box rectBox(const nlohmann::json& r) {
    return canvasBox(r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>());
}
int differing(const PngImage& a, const PngImage& b, Box box, int tolerance = 24) {
    return a.differingPixels(b, box.x0, box.y0, box.x1, box.y1, tolerance);
}
double brightness(const PngImage& img, Box b) {
    Rgb c = img.average(b.x0, b.y0, b.x1, b.y1);
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}
// The pet's drawn outline lies inside the home's inner area (half a unit of rounding allowed).
::testing::AssertionResult insideHome(const nlohmann::json& look) {
    const auto& p = look["petRect"];
    const auto& in = look["inner"];
    double px0 = p[0], py0 = p[1], px1 = px0 + p[2].get<double>(), py1 = py0 + p[3].get<double>();
    double ix0 = in[0], iy0 = in[1], ix1 = ix0 + in[2].get<double>(), iy1 = iy0 + in[3].get<double>();
    if (px0 >= ix0 - 0.5 && py0 >= iy0 - 0.5 && px1 <= ix1 + 0.5 && py1 <= iy1 + 0.5)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pet " << p.dump() << " outside " << in.dump() << " in " << look["home"];
}

using LifeWindowTest = ::testing::Test;

TEST_F(LifeWindowTest, TheHungryLookDiffersFromTheContentOneAndWeakFromHungry) {
    // The same game three times (same seed, same steps), only the hunger differs: the pet stands
    // in the same place in the same pose, so what differs is its look.
    std::map<std::string, PngImage> shots;
    nlohmann::json rect;
    for (auto [hunger, mood] : {std::pair{100, "content"}, {20, "hungry"}, {8, "weak"}}) {
        LifeGame game;
        ASSERT_TRUE(game.started());
        game.send("prefs-set hungryParam int " + std::to_string(hunger));
        game.send("advance 2");
        // Wait for it to stand still looking about (the same moment in each run).
        for (int i = 0; i < 60; ++i) {
            std::string anim = game.dump()["anim"];
            if (anim == "Wait" || anim.rfind("Kyoro", 0) == 0) break;
            game.send("advance 1");
        }
        auto look = game.look();
        EXPECT_EQ(look["mood"], mood) << look.dump();
        if (rect.is_null()) rect = look["petRect"];
        EXPECT_EQ(look["petRect"], rect) << "the pet moved: the pictures would not be comparable";
        shots[mood] = game.shot(std::string("pet-") + mood);
    }
    Box pet = rectBox(rect);
    EXPECT_GT(differing(shots["content"], shots["hungry"], pet), 400);
    EXPECT_GT(differing(shots["hungry"], shots["weak"], pet), 400);
}

TEST_F(LifeWindowTest, MurkyWaterDiffersFromFreshAndDarkensAsTheQualityFalls) {
    LifeGame game;
    ASSERT_TRUE(game.started());
    auto look = game.look();
    Box water = rectBox(look["inner"]);
    std::vector<double> light;
    PngImage fresh;
    for (int days : {0, 3, 6}) {  // about 100 %, 57 % and 14 %
        game.send("prefs-set lastWaterChangeDate text " + storedMoment(-days * 86400));
        game.send("advance 11");  // the water's own refresh, every 10 s
        auto d = game.dump();
        PngImage img = game.shot("water-" + std::to_string(days));
        if (days == 0) {
            fresh = img;
            EXPECT_EQ(d["look"]["murk"], 0.0) << d["look"].dump();
        } else {
            EXPECT_GT(d["look"]["murk"].get<double>(), 0.0);
            EXPECT_GT(differing(fresh, img, water), 20000) << days << " days";
        }
        light.push_back(brightness(img, water));
    }
    EXPECT_GT(light[0], light[1] + 15);
    EXPECT_GT(light[1], light[2] + 15);
}

TEST_F(LifeWindowTest, LevelsZeroToFiveGiveSixHomesAndLaterLevelsNeverTheStarterTank) {
    LifeGame game;
    ASSERT_TRUE(game.started());
    std::vector<PngImage> homes;
    std::set<std::string> names;
    for (int level = 0; level <= 7; ++level) {
        game.send("prefs-set poolLv int " + std::to_string(level));
        game.send("frames 40");  // the growth refresh (every 0.5 s) shows the level's home
        names.insert(game.look()["home"].get<std::string>());
        homes.push_back(game.shot("level-" + std::to_string(level)));
    }
    EXPECT_EQ(names.size(), 8u);
    // Below the display plate and above the buttons each home looks different from every other:
    // the six of levels 0-5 wholly, the decorated lagoons of later levels at least in their details.
    Box view = canvasBox(0, 150, 540, 660);
    for (size_t a = 0; a < homes.size(); ++a)
        for (size_t b = a + 1; b < homes.size(); ++b)
            EXPECT_GT(differing(homes[a], homes[b], view), b <= 5 ? 30000 : 4000)
                << "levels " << a << " and " << b;

    // The display sits on its own plate over the homes' backdrop band: at every level the plate and
    // its texts look the same (the size's last digits aside), so no text ever lies on a home's art.
    for (size_t level = 1; level < homes.size(); ++level) {
        // Inside the plate's rim: the day, the captions, meters and values (not the size's digits).
        EXPECT_LT(differing(homes[0], homes[level], canvasBox(26, 24, 244, 92)), 20) << "level " << level;
        EXPECT_LT(differing(homes[0], homes[level], canvasBox(272, 76, 244, 40)), 20) << "level " << level;
    }
}

TEST_F(LifeWindowTest, ThePetStaysInsideItsHomeAtEverySizeUpToADecade) {
    // Ages from a day to ten years, in the starter tank and in the lagoon; the pet walks about for a
    // while at each, and its drawn outline never leaves the home's inner area.
    PngImage smallest, largest;
    for (int level : {0, 5}) {
        for (int years : {0, 1, 3, 10}) {
            LifeGame game;
            ASSERT_TRUE(game.started());
            game.send("prefs-set poolLv int " + std::to_string(level));
            game.send("prefs-set firstSaveDate text " + storedMoment(-int64_t{years} * 365 * 86400 - 3600));
            game.send("advance 1");
            for (int i = 0; i < 12; ++i) {
                auto look = game.look();
                EXPECT_TRUE(insideHome(look)) << years << " years, step " << i;
                game.send("advance 2");
            }
            // A tap in the far corner sends it there as far as it fits.
            game.send("tap 2.8 -4.8");
            game.send("advance 6");
            EXPECT_TRUE(insideHome(game.look())) << years << " years, after a tap in the corner";
            if (level == 0 && years == 0) smallest = game.shot("small");
            if (level == 0 && years == 10) largest = game.shot("large");
        }
    }
    // Left of, right of and under the starter tank's inner area nothing of even the largest pet is
    // drawn: those strips look the same as with the smallest one.
    for (Box strip : {canvasBox(0, 190, 40, 620), canvasBox(500, 400, 40, 400), canvasBox(0, 808, 540, 14)})
        EXPECT_LT(differing(smallest, largest, strip), 30);
}

// The stored adoption moment for a pet of this size (the simulation's: 1 at adoption, 6.5 a year on).
std::string adoptedForSize(double size) {
    double days = (size - 1) * 365 / 5.5;
    return storedMoment(-static_cast<int64_t>(days * 86400) - 60);
}

TEST_F(LifeWindowTest, ThePetTakesAtMostTwoFifthsOfItsHomesWidthAndEachMoveIsAStepUp) {
    // At every level, the pet just moved in (a newborn in the first home) and grown until it has
    // outgrown the home: its drawn body against the home's inner width, and the homes widening.
    LifeGame game;
    ASSERT_TRUE(game.started());
    double lastInner = 0, lastOutgrownShare = 0, lastOutgrownBody = 0;
    for (int level = 0; level <= 9; ++level) {
        game.send("prefs-set poolLv int " + std::to_string(level));
        double movedIn = level == 0 ? 1.0 : 6.5 * level;  // the size at which it moved here
        std::map<std::string, double> share, body;
        for (auto [when, size] : {std::pair<const char*, double>{"moved in", movedIn},
                                  {"outgrown", 6.5 * (level + 1)},
                                  {"ten years on", movedIn + 55}}) {
            game.send("prefs-set firstSaveDate text " + adoptedForSize(size));
            game.send("frames 40");  // the growth refresh (every 0.5 s) draws the new size
            auto look = game.look();
            double w = look["petBody"][2].get<double>(), inner = look["inner"][2].get<double>();
            share[when] = w / inner;
            body[when] = w;
            EXPECT_LE(w, 0.4 * inner + 0.5) << look["home"] << ", " << when;
            EXPECT_TRUE(insideHome(look)) << when;
            if (std::string(when) == "moved in" && level <= 5) {
                EXPECT_GT(inner, lastInner + 15) << look["home"] << " is not wider than the home before it";
                lastInner = inner;
            }
        }
        EXPECT_GT(share["outgrown"], 0.38) << "level " << level;
        EXPECT_NEAR(share["ten years on"], share["outgrown"], 1e-3) << "level " << level;
        if (level == 0) {
            EXPECT_LT(share["moved in"], 0.25);
        }
        if (level > 0) {
            // Moving in, it looks smaller than when it left the last home: in its share of the home and
            // (while the homes still widen, and by more than their widening) in pixels too.
            EXPECT_LT(share["moved in"], lastOutgrownShare - 0.02) << "level " << level;
            if (level <= 5) {
                EXPECT_LT(body["moved in"], lastOutgrownBody) << "level " << level;
            }
        }
        lastOutgrownShare = share["outgrown"];
        lastOutgrownBody = body["outgrown"];
    }
}

TEST_F(LifeWindowTest, EveryHomesKeyPropsAreWhollyAboveTheButtonRowAndBelowThePlate) {
    // The homes' list of their key props (the tank's log, the castle, the cabin and dock, the
    // sandcastle...) against where the button row is laid out in the running game.
    LifeGame game;
    ASSERT_TRUE(game.started());
    for (int level = 0; level <= 9; ++level) {
        game.send("prefs-set poolLv int " + std::to_string(level));
        game.send("frames 40");
        auto look = game.look();
        double top = look["buttonsTop"].get<double>();
        EXPECT_GT(top, 800);
        ASSERT_FALSE(look["props"].empty()) << look["home"];
        for (const auto& p : look["props"]) {
            const auto& b = p["box"];
            EXPECT_GE(b[1].get<double>(), 150) << look["home"] << ": " << p["name"];
            EXPECT_LE(b[1].get<double>() + b[3].get<double>(), top) << look["home"] << ": " << p["name"];
        }
    }
}

TEST_F(LifeWindowTest, TheLivingHomeMovesOnEightTimesASecondOnTheScreen) {
    // The mountain lake's birds fly in the sky above the water, where the pet never goes: thirty
    // screenshots a thirtieth of a second apart show them move on at the home's pace.
    LifeGame game;
    ASSERT_TRUE(game.started());
    game.send("prefs-set poolLv int 4");
    // Once round their loop first: a picture first drawn at a new size is drawn again a frame later
    // from its exact rasterisation (unless the disk cache already had it), which would count twice.
    game.send("frames 150");
    auto look = game.look();
    nlohmann::json birds;
    for (const auto& p : look["life"])
        if (p["name"] == "birds") birds = p["box"];
    ASSERT_FALSE(birds.is_null()) << look.dump();
    Box sky = rectBox(birds);
    PngImage last = game.shot("birds-0");
    int changes = 0;
    for (int i = 1; i <= 30; ++i) {
        game.send("frames 2");
        PngImage now = game.shot("birds-" + std::to_string(i));
        if (differing(last, now, sky, 8) > 0) ++changes;
        last = now;
    }
    // Eight a second, give or take where the second falls between two of them.
    EXPECT_GE(changes, 7);
    EXPECT_LE(changes, 12);
}

TEST_F(LifeWindowTest, ThePhotoHoldsNoButtonNotEvenTheVideoOne) {
    LifeGame game({"--set", "permissions.storage=granted"});
    ASSERT_TRUE(game.started());
    PngImage screen = game.shot("screen");
    game.send("press picture");
    game.send("frames 30");
    EXPECT_EQ(game.dump()["state"], "WAITING");  // (also waits for the frames to have run)
    fs::path photoFile;
    if (fs::exists(game.dir() / "pictures"))
        for (auto& e : fs::recursive_directory_iterator(game.dir() / "pictures"))
            if (e.path().extension() == ".png") photoFile = e.path();
    ASSERT_FALSE(photoFile.empty()) << "no photo written";
    std::string error;
    auto photo = PngImage::load(photoFile.string(), error);
    ASSERT_TRUE(photo) << error;
    // The photo is the game's frame alone (centred above the banner's strip on the screen). The
    // video button at the right and the row of buttons are on the screen, not in the photo; the
    // display plate is in both.
    ASSERT_LT(photo->width(), screen.width());
    PngImage frame =
        screen.cropped((screen.width() - photo->width() + 1) / 2, 0, photo->width(), photo->height());
    auto inPhoto = [&](double x, double y, double w, double h) {
        return frame.differingPixels(*photo, x / 540, y / 960, (x + w) / 540, (y + h) / 960);
    };
    EXPECT_GT(inPhoto(448, 300, 80, 80), 1500) << "video button";
    EXPECT_GT(inPhoto(0, 820, 540, 60), 3000) << "button row";
    EXPECT_LT(inPhoto(10, 10, 240, 60), 100) << "display plate";
    // Afterwards every button is back (the video button's middle, clear of the home's rising bubbles).
    game.send("frames 150");
    PngImage after = game.shot("after");
    EXPECT_LT(differing(screen, after, canvasBox(458, 310, 60, 60)), 100);
}

}  // namespace
