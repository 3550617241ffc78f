#pragma once
// A bare world on the real stand-ins: the settings a test chooses, its own data folder, a manual
// clock, and frames stepped by hand. The stand-ins outlive the world, as in the game.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Http.h"
#include "engine/NullServices.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/StandIns.h"
#include "scenes/Scenes.h"
#include "support/TempDir.h"

// Settings with the interstitial frequency cap off, for tests of the ad flows themselves.
inline nlohmann::json adCapOff(nlohmann::json settings = nlohmann::json::object()) {
    settings["ads"]["firstDelaySeconds"] = 0;
    settings["ads"]["minIntervalSeconds"] = 0;
    return settings;
}

struct StandInWorld {
    // `dir`: the data folder; without one the world has a fresh one of its own, removed with it.
    explicit StandInWorld(nlohmann::json settingsJson = nlohmann::json::object(),
                          std::optional<std::filesystem::path> dir = std::nullopt, int screenW = 540,
                          int screenH = 960, engine::Http* http = nullptr)
        : settings(std::move(settingsJson)),
          ownDir(dir ? nullptr : std::make_unique<TempDir>("standins")),
          dataDir(dir ? *dir : ownDir->dir()),
          clock(*engine::parseIso8601("2024-01-01T00:00:00Z")),
          resources(engine::Resources::defaultRoot()),
          screen(screenW, screenH) {
        standIns = platform::StandIns::create(settings, dataDir);
        engine::WorldServices s;
        s.bridge = &standIns->bridge();
        s.settings = &settings;
        s.clock = &clock;
        s.resources = &resources;
        s.screen = &screen;
        s.audio = &audio;
        s.browser = &browser;
        s.prefs = prefs.get();
        s.http = http;
        world = std::make_unique<engine::World>(s);
        scenes::setUpCanvas(*world);  // the game's canvas, as GameApp sets it
        world->registerScene("empty", [](engine::World&) {});
        world->loadSceneNow("empty");
        engine::WorldScope running(*world);
        standIns->attach(*world);
    }
    ~StandInWorld() {
        world.reset();
        standIns.reset();
    }
    void step(int frames = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(dt);
            engine::WorldScope running(*world);
            world->step(dt);
            standIns->frame(*world);
        }
    }
    platform::PublisherSdk& sdk() { return standIns->sdk(); }

    engine::Settings settings;
    std::unique_ptr<TempDir> ownDir;
    std::filesystem::path dataDir;
    engine::ManualClock clock;
    engine::Resources resources;
    engine::BlankScreen screen;
    engine::SilentAudio audio;
    engine::RecordingBrowser browser;
    std::unique_ptr<engine::Prefs> prefs = engine::makeMemoryPrefs();
    std::unique_ptr<platform::StandIns> standIns;
    std::unique_ptr<engine::World> world;
};
