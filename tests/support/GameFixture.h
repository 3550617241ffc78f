#pragma once
// A headless game on a manual clock for scenario tests: step frames, move the wall clock, read the
// world. Each fixture has its own data folder (removed afterwards) and, unless asked, an in-memory store.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/World.h"
#include "support/TempDir.h"

namespace engine {
class RecordingAudio;
class RecordingBrowser;
}  // namespace engine

struct FixtureOptions {
    std::string clock = "2024-01-01T00:00:00Z";  // the manual clock's start
    std::string tz = "UTC";                      // the process's zone for the test
    std::string language = "en";                 // the device language
    bool memoryPrefs = true;
    bool networkOff = true;
    uint64_t seed = 1;
    std::vector<std::pair<std::string, nlohmann::json>> settings;
    std::optional<std::filesystem::path> dataDir;  // default: a fresh temporary folder
};

// Options with the stand-in SDK's interstitial frequency cap off, for tests of the ad placements'
// own flows (the cap itself is tested on its own).
inline FixtureOptions adCapOff(FixtureOptions o = {}) {
    o.settings.push_back({"ads.firstDelaySeconds", 0});
    o.settings.push_back({"ads.minIntervalSeconds", 0});
    return o;
}

class GameFixture {
public:
    explicit GameFixture(FixtureOptions options = {});
    ~GameFixture();

    GameApp& app() { return *app_; }
    engine::World& world() { return app_->world(); }
    engine::Prefs& prefs() { return app_->prefs(); }
    engine::RecordingAudio& audio();
    engine::RecordingBrowser& browser();
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Loads one scene directly (no boot flow, no publisher shell).
    void startIn(const std::string& scene);
    // Launches as a player would: the loading scene, the boot decision, "push" on a first launch of
    // the version, then "default" with the publisher's shell; stops one frame after "default" is active.
    void boot(int maxFrames = 2000);

    void step(int frames = 1);
    void advance(double seconds);  // frames at 60 per second
    void skip(double seconds);     // the wall clock only (the device slept)
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 6000);
    void pause() { app_->setPaused(true); }
    void resume() { app_->setPaused(false); }

    template <class T>
    T* find() {
        return world().find<T>();
    }

private:
    FixtureOptions options_;
    std::filesystem::path dataDir_;
    std::unique_ptr<TempDir> ownedDir_;  // the default data folder
    std::unique_ptr<GameApp> app_;
};
