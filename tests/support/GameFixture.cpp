/*
 * Builds a headless game from its options and drives it frame by frame. The constructor sets the
 * time zone, settles the data folder and creates the app; a test then calls startIn or boot before
 * it steps frames. step, advance and runUntil run real frames of 1/60 second, while skip moves the
 * manual clock and runs none.
 */
#include "support/GameFixture.h"

#include <cstdlib>

#include "engine/Clock.h"
#include "engine/NullServices.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "support/TimeZone.h"

namespace fs = std::filesystem;

GameFixture::GameFixture(FixtureOptions options) : options_(std::move(options)) {
    setTimeZone(options_.tz);
    // A folder given by the test leaves ownedDir_ null, so it is not removed with the fixture.
    if (options_.dataDir) {
        dataDir_ = *options_.dataDir;
    } else {
        ownedDir_ = std::make_unique<TempDir>("game");
        dataDir_ = ownedDir_->dir();
    }
    fs::create_directories(dataDir_);
    AppOptions o;
    o.headless = true;
    o.dataDir = dataDir_;
    auto start = engine::parseIso8601(options_.clock);
    if (!start) throw std::runtime_error("GameFixture: bad clock " + options_.clock);
    o.clockStart = *start;
    o.language = options_.language;
    o.seed = options_.seed;
    o.memoryPrefs = options_.memoryPrefs;
    o.networkOff = options_.networkOff;
    o.settingOverrides = options_.settings;
    // Tests never read the user's own settings file.
    fs::path emptyConfig = dataDir_ / "test-config.json";
    // An existing file is kept, so settings placed in a given dataDir beforehand still count.
    if (!fs::exists(emptyConfig)) {
        FILE* f = std::fopen(emptyConfig.c_str(), "w");
        if (f) {
            std::fputs("{}\n", f);
            std::fclose(f);
        }
    }
    o.configFile = emptyConfig;
    std::string error;
    app_ = GameApp::create(o, error);
    if (!app_) throw std::runtime_error("GameFixture: " + error);
}

GameFixture::~GameFixture() {
    app_.reset();  // before its folder goes
}

engine::RecordingAudio& GameFixture::audio() {
    return *app_->recordingAudio();
}
engine::RecordingBrowser& GameFixture::browser() {
    return *app_->recordingBrowser();
}

void GameFixture::startIn(const std::string& scene) {
    app_->startIn(scene);
}

void GameFixture::boot(int maxFrames) {
    app_->start();
    bool reached = runUntil([&] { return world().activeScene().name == "default"; }, maxFrames);
    if (!reached) throw std::runtime_error("GameFixture::boot: the main scene never became active");
    step(1);
}

void GameFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) app_->frame(1.0 / 60.0);
}

void GameFixture::advance(double seconds) {
    // Rounds to the nearest frame: 0.01 s is 0.6 + 0.5 = 1.1, so one frame; 0.005 s is 0.8, so
    // none.
    step(static_cast<int>(seconds * 60.0 + 0.5));
}

void GameFixture::skip(double seconds) {
    app_->manualClock()->advance(seconds);
}

// Asks pred before each frame and once after the last: a condition already true costs no frame.
bool GameFixture::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        step(1);
    }
    return pred();
}
