// The gift box and the feedback sounds as a player meets them, in a real SDL window on a private X
// server: the gift box offered after a photo in all five languages, every one of its texts inside its
// box; and, through SDL's disk audio driver, recordings of what the game actually played: every
// feedback sound (the clicks, the pouring, the shutter, the reward) is found in one, with the music
// switched off, and the chosen track comes back after Sound off and on again in another.
// HOGLET_ADSOUND_SHOTS_OUT=DIR keeps the screenshots and the recordings there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "GameProcess.h"
#include "PngImage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWindowW = 450, kWindowH = 800;

void keep(const fs::path& file) {
    if (const char* out = std::getenv("HOGLET_ADSOUND_SHOTS_OUT"); out && *out) {
        fs::create_directories(out);
        fs::copy_file(file, fs::path(out) / file.filename(), fs::copy_options::overwrite_existing);
    }
}

class Game {
public:
    Game(const std::string& lang, std::vector<std::string> env, std::vector<std::string> extra = {}) {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("hoglet-adsound-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<std::string> args = {"--script",   "-",
                                         "--data-dir", (dir_ / "data").string(),
                                         "--clock",    "2024-05-01T09:00:00Z",
                                         "--seed",     "7",
                                         "--lang",     lang,
                                         "--set",      "window.width=" + std::to_string(kWindowW),
                                         "--set",      "window.height=" + std::to_string(kWindowH),
                                         "--set",      "permissions.storage=granted",
                                         "--set",      "device.picturesPath=" + (dir_ / "pictures").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        env.push_back("TZ=UTC");
        env.push_back("XDG_STATE_HOME=" + (dir_ / "state").string());
        std::string error;
        started_ = process_.start(HOGLET_BINARY, args, env, (dir_ / "stderr.log").string(), error);
    }
    ~Game() {
        finish();
        fs::remove_all(dir_);
    }
    bool started() const { return started_; }
    const fs::path& dir() const { return dir_; }
    void send(const std::string& line) { process_.send(line); }
    nlohmann::json ask(const std::string& line) {
        auto j = process_.ask(line);
        return j ? *j : nlohmann::json{{"error", "no answer to: " + line}};
    }
    nlohmann::json dump() { return ask("dump"); }
    // Through the loading scene and the first launch's two dialogs.
    void boot() {
        send("frames 400");
        for (int i = 0; i < 5 && !dump()["panels"].empty(); ++i) send("panel-click close");
    }
    PngImage shot(const std::string& name) {
        fs::path file = dir_ / (name + ".png");
        auto answer = ask("screenshot " + file.string());
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        keep(file);
        std::string error;
        auto img = PngImage::load(file.string(), error);
        EXPECT_TRUE(img) << error;
        return img ? *img : PngImage();
    }
    void finish() {
        if (started_) process_.finish();
        started_ = false;
    }

private:
    fs::path dir_;
    GameProcess process_;
    bool started_ = false;
};

// The game's canvas sits above the banner's strip (84 canvas units at the window's scale), centred.
constexpr double kScale = kWindowW / 540.0;
constexpr double kGameScale = static_cast<int>(kWindowH - 84 * kScale) / 960.0;
constexpr double kGameLeft = (kWindowW - 540 * kGameScale) / 2;
int differing(const PngImage& a, const PngImage& b, double x, double y, double w, double h) {
    return a.differingPixels(b, (kGameLeft + x * kGameScale) / kWindowW, y * kGameScale / kWindowH,
                             (kGameLeft + (x + w) * kGameScale) / kWindowW, (y + h) * kGameScale / kWindowH);
}

}  // namespace

TEST(AdSoundWindow, TheGiftBoxAfterAPhotoInEveryLanguage) {
    struct Case {
        const char* lang;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {"ja", "ハリネズミにおやつをあげる？", "タップして短い動画を見る"},
        {"en", "A treat for Hedgehog?", "Tap to watch a short video"},
        {"zh-Hant", "要給刺蝟點心嗎？", "點一下觀看短片"},
        {"zh-Hans", "要给刺猬点心吗？", "点一下观看短视频"},
        {"ko", "고슴도치에게 간식을 줄까요?", "눌러서 짧은 영상 보기"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Game game(c.lang, {"SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(game.started());
        game.boot();
        PngImage home = game.shot(std::string("home-") + c.lang);
        game.send("click picture");
        game.send("frames 90");
        auto d = game.dump();
        ASSERT_TRUE(d["offer"].is_object()) << d["offer"];
        EXPECT_EQ(d["offer"]["shown"], true);
        EXPECT_EQ(d["ad"], nullptr) << "no video until the gift is tapped";
        PngImage offer = game.shot(std::string("gift-") + c.lang);
        // The card across the top of the home, below the display plate (about half of its box differs:
        // the room behind the tank is nearly the card's colour); the pet's name and the
        // button row are left as they were.
        EXPECT_GT(differing(home, offer, 60, 180, 420, 100), 8000) << "the gift box's card";
        EXPECT_LT(differing(home, offer, 0, 0, 540, 120), 400) << "the display plate";
        int fits = 0;
        for (const auto& f : d["textFits"]) {
            if (f["text"] != c.title && f["text"] != c.body) continue;
            ++fits;
            EXPECT_FALSE(f["cut"].get<bool>()) << f.dump();
            EXPECT_GE(f["drawnPixels"].get<int>(), 14) << f.dump();
        }
        EXPECT_EQ(fits, 2) << d["textFits"].dump();
        // Tapped: the video; closed: the treat drops and the card is gone.
        game.send("click gift");
        game.send("frames 2");
        EXPECT_EQ(game.dump()["ad"], "game_win");
        game.send("ad-close");
        game.send("frames 20");
        auto after = game.dump();
        EXPECT_EQ(after["offer"], nullptr);
        EXPECT_EQ(after["pellets"], 1);
        game.shot(std::string("treat-") + c.lang);
    }
}

namespace {

// 16-bit mono samples of a WAV file's data chunk (the game's sounds are 22050 Hz mono, as the
// sound device is opened).
std::vector<float> wavSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2) {
                int16_t v = 0;
                std::memcpy(&v, &bytes[i], 2);
                out.push_back(v);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

std::vector<float> rawSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t v = 0;
        std::memcpy(&v, &bytes[i * 2], 2);
        out[i] = v;
    }
    return out;
}

// Where the recording rises out of silence: the first sample of each sound that starts after a
// quiet stretch (and of each loud step within one).
std::vector<size_t> onsets(const std::vector<float>& rec) {
    std::vector<size_t> out;
    const size_t block = 128;
    double before = 0;
    for (size_t b = 0; b + block <= rec.size(); b += block) {
        double e = 0;
        for (size_t i = b; i < b + block; ++i) e += rec[i] * rec[i];
        e /= block;
        if (e > 4000 && e > 8 * before) out.push_back(b);
        before = e;
    }
    return out;
}

// How well `clip` matches the recording at its best place near an onset (normalised correlation
// of up to 4096 of the clip's samples from `skip` on, 1 = the very same samples), and where it
// starts, searched from 256 samples before an onset to `reach` after it. A sound that starts with
// another (the shutter a few frames after the click of its button) is compared from past the
// other's end.
struct Match {
    double score = 0;
    size_t at = 0;
};
std::vector<Match> matches(const std::vector<float>& rec, const std::vector<float>& clip,
                           const std::vector<size_t>& starts, size_t skip = 0, size_t reach = 256) {
    if (skip >= clip.size()) return {};
    const size_t n = std::min<size_t>(clip.size() - skip, 4096);
    double clipEnergy = 0;
    for (size_t i = skip; i < skip + n; ++i) clipEnergy += clip[i] * clip[i];
    std::vector<Match> out;
    for (size_t s : starts) {
        Match best;
        size_t from = s > 256 ? s - 256 : 0;
        for (size_t lag = from; lag < s + reach && lag + skip + n <= rec.size(); ++lag) {
            double dot = 0, energy = 0;
            for (size_t i = skip; i < skip + n; ++i) {
                dot += rec[lag + i] * clip[i];
                energy += rec[lag + i] * rec[lag + i];
            }
            double score = energy > 0 ? dot / std::sqrt(energy * clipEnergy) : 0;
            if (score > best.score) best = {score, lag};
        }
        if (best.score > 0) out.push_back(best);
    }
    return out;
}

// The places where `clip` is heard (a match of at least `threshold`), one per sound.
std::vector<size_t> heardAt(const std::vector<float>& rec, const std::vector<float>& clip,
                            const std::vector<size_t>& starts, double threshold, size_t skip = 0,
                            size_t reach = 256) {
    std::vector<size_t> out;
    for (const Match& m : matches(rec, clip, starts, skip, reach))
        if (m.score >= threshold && (out.empty() || m.at > out.back() + clip.size() / 2)) out.push_back(m.at);
    return out;
}

double bestScore(const std::vector<float>& rec, const std::vector<float>& clip,
                 const std::vector<size_t>& starts, size_t skip = 0, size_t reach = 256) {
    double best = 0;
    for (const Match& m : matches(rec, clip, starts, skip, reach)) best = std::max(best, m.score);
    return best;
}

}  // namespace

TEST(AdSoundWindow, EveryFeedbackSoundIsInWhatTheSoundDevicePlayedWithTheMusicOff) {
    fs::path recording = fs::temp_directory_path() / ("hoglet-adsound-" + std::to_string(getpid()) + ".raw");
    fs::remove(recording);
    {
        Game game("en", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string()});
        ASSERT_TRUE(game.started());
        game.send("prefs-set CURRENT_BGM_INDEX_SAVE_KEY int 2");
        game.boot();
        // Each action two seconds of real time apart (the pouring lasts 1.6 s), so that its sounds
        // stand alone in the recording.
        auto pauseReal = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2000)); };
        auto d = game.dump();
        ASSERT_EQ(d["bgm"], nullptr) << "the music is off";
        pauseReal();
        const std::vector<std::vector<std::string>> steps = {
            {"click food", "frames 60"},
            {"click water", "frames 150"},
            {"panel-click close", "frames 5"},
            {"click picture", "frames 90"},
            {"click gift", "frames 5", "", "ad-close", "frames 30"},
            {"click video", "frames 5", "", "ad-close", "frames 30"}};
        for (const auto& step : steps) {
            // "": the video plays a while before the player closes it.
            for (const auto& line : step) {
                if (line.empty())
                    pauseReal();
                else
                    game.send(line);
            }
            auto after = game.dump();
            EXPECT_FALSE(after.contains("error"));
            pauseReal();
            // A pellet or the treat dropped: the pet eats it now, so that its bite stands alone too.
            if (after["pellets"].get<int>() > 0) {
                for (int i = 0; i < 30 && game.dump()["pellets"].get<int>() > 0; ++i) game.send("frames 30");
                pauseReal();
            }
        }
        game.send("quit");
        game.finish();
        keep(recording);
    }
    std::vector<float> rec = rawSamples(recording);
    fs::remove(recording);
    ASSERT_GT(rec.size(), 22050u * 3) << "a few seconds were recorded";
    const fs::path se = fs::path(HOGLET_ASSETS_DIR) / "Audio" / "SE";
    auto starts = onsets(rec);
    ASSERT_FALSE(starts.empty());
    // The clicks: food, water, its dialog's, the photo, the gift, the video button (and the first
    // launch's two dialogs, closed at once).
    auto clicks = heardAt(rec, wavSamples(se / "click.wav"), starts, 0.9);
    EXPECT_GE(clicks.size(), 6u);
    const size_t clickLength = wavSamples(se / "click.wav").size();
    for (const char* clip : {"pour", "photo", "reward"}) {
        // The shutter sounds a few frames after the click of the photo button, over its end: it is
        // looked for up to half a second after each click, compared from past the click.
        const bool shutter = std::string(clip) == "photo";
        const size_t skip = shutter ? clickLength + 200 : 0, reach = shutter ? 11025 : 256;
        const std::vector<size_t>& near = shutter ? clicks : starts;
        auto samples = wavSamples(se / (std::string(clip) + ".wav"));
        auto at = heardAt(rec, samples, near, 0.9, skip, reach);
        EXPECT_FALSE(at.empty()) << clip << " best match " << bestScore(rec, samples, near, skip, reach);
    }
    auto rewards = heardAt(rec, wavSamples(se / "reward.wav"), starts, 0.9);
    EXPECT_EQ(rewards.size(), 2u) << "the gift's video and the video button's";
    // The bite as the pet eats follows the Sound switch too: the food's pellet and the gift's treat.
    auto bites = heardAt(rec, wavSamples(se / "bite.wav"), starts, 0.9);
    EXPECT_EQ(bites.size(), 2u) << "best match " << bestScore(rec, wavSamples(se / "bite.wav"), starts);
    // The pet's own sounds and the water change's chime keep to the music, which is off.
    for (const char* clip : {"eat", "swallowing", "shine3"}) {
        double best = bestScore(rec, wavSamples(se / (std::string(clip) + ".wav")), starts);
        EXPECT_LT(best, 0.6) << clip;
    }
}

TEST(AdSoundWindow, SoundOffAndOnAgainBringsTheChosenTrackBackToTheSpeakers) {
    fs::path recording =
        fs::temp_directory_path() / ("hoglet-adsound-music-" + std::to_string(getpid()) + ".raw");
    fs::remove(recording);
    auto pauseReal = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2000)); };
    {
        Game game("en", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string()});
        ASSERT_TRUE(game.started());
        game.boot();
        EXPECT_EQ(game.dump()["bgm"], "bgm_1");
        pauseReal();
        game.send("click menu");
        game.send("frames 30");
        game.send("click sound");
        game.send("frames 2");
        EXPECT_EQ(game.dump()["bgm"], nullptr) << "Sound off";
        pauseReal();
        game.send("click sound");
        game.send("frames 2");
        auto on = game.dump();
        EXPECT_EQ(on["panelTexts"]["menu"]["bgm"], "BGM: 1");
        EXPECT_EQ(on["bgm"], "bgm_1") << "Sound on again";
        pauseReal();
        game.send("quit");
        game.finish();
        keep(recording);
    }
    std::vector<float> rec = rawSamples(recording);
    fs::remove(recording);
    ASSERT_GT(rec.size(), 22050u * 5) << "a few seconds were recorded";
    // The track plays, falls silent with the sound, and starts again from its beginning once the
    // sound is back. (Its first start shares the recording with the first launch's clicks.)
    // Its first second is what is looked for.
    auto track = wavSamples(fs::path(HOGLET_ASSETS_DIR) / "Audio" / "BGM" / "bgm_1.wav");
    track.resize(std::min<size_t>(track.size(), 22050));
    auto starts = heardAt(rec, track, onsets(rec), 0.9);
    ASSERT_FALSE(starts.empty()) << "the track's beginning is heard";
    const size_t second = 22050, back = starts.back();
    ASSERT_GT(back, 3 * second) << "the last start of the track is the one after Sound on";
    auto loudest = [&](size_t from, size_t to) {
        double m = 0;
        for (size_t i = from; i < std::min(to, rec.size()); ++i) m = std::max(m, std::abs(double(rec[i])));
        return m;
    };
    EXPECT_GT(loudest(0, back - 2 * second), 3000) << "the music before Sound off";
    EXPECT_LT(loudest(back - second, back - 100), 200) << "silence while the sound was off";
    EXPECT_GT(loudest(back, back + second), 3000) << "the music after Sound on";
}
