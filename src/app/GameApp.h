#pragma once
// Assembles the game: services for the chosen backend, the settings, the world with every scene and
// template registered, and the phone-side stand-ins. main() and the tests both start from here.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Services.h"

namespace engine {
class AudioBackend;
class Browser;
class CurlHttp;
class Device;
class Http;
class Input;
class ManualClock;
class Prefs;
class RecordingAudio;
class RecordingBrowser;
class Resources;
class Screen;
class Settings;
class World;
}  // namespace engine
namespace platform {
class StandIns;
}

struct AppOptions {
    bool headless = true;
    std::optional<std::filesystem::path> dataDir;  // default: $XDG_DATA_HOME/hoglet
    std::optional<std::filesystem::path> configFile;
    std::optional<engine::Instant> clockStart;  // a manual clock starting here
    std::optional<std::string> language;        // device language override, e.g. "ja", "zh-Hans"
    std::optional<uint64_t> seed;
    bool memoryPrefs = false;  // tests: keep the store in memory only
    std::optional<std::filesystem::path> assetsDir;
    std::vector<std::pair<std::string, nlohmann::json>> settingOverrides;  // --set key=value
    bool networkOff = false;                                               // tests: no real web requests
    std::optional<std::string> restoreCode;  // from --restore-link: offered once the pet is shown
};

// Services a windowed backend brings instead of the headless ones.
struct BackendServices {
    std::unique_ptr<engine::AudioBackend> audio;
    std::unique_ptr<engine::Screen> screen;
    // The web client queues requests without loading its library until startWebClient().
    bool holdWebClient = false;
};

class GameApp {
public:
    // Fails (null, with `error`) on a bad settings file or an unusable data folder.
    static std::unique_ptr<GameApp> create(AppOptions options, std::string& error,
                                           BackendServices backend = {});
    ~GameApp();

    engine::World& world() { return *world_; }
    engine::Settings& settings() { return *settings_; }
    engine::Prefs& prefs() { return *prefs_; }
    engine::Input& input() { return *input_; }
    engine::Resources& resources() { return *resources_; }
    engine::ManualClock* manualClock() { return manualClock_; }
    engine::RecordingAudio* recordingAudio() { return recordingAudio_; }
    engine::RecordingBrowser* recordingBrowser() { return recordingBrowser_; }
    platform::StandIns* standIns() { return standIns_.get(); }
    const AppOptions& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Loads the first scene (the loading scene) or any registered scene by name.
    void start();
    void startIn(const std::string& sceneName);
    // A web client held at creation (BackendServices::holdWebClient) starts its requests.
    void startWebClient();
    // One frame of `seconds`: the manual clock advances with it.
    void frame(double seconds);
    // The app goes to the background (true) or comes back (false); the store is written on pause.
    void setPaused(bool paused);
    bool paused() const;
    // While the app is in the background and runs no frames, the phone's own services go on: due
    // local notifications are shown. (A browser runs this from a timer while the page is hidden.)
    void backgroundFrame();
    // Writes the store as on quit.
    bool flush();
    bool quitRequested() const;

    static std::filesystem::path defaultDataDir();
    static std::optional<std::filesystem::path> defaultConfigFile();

private:
    GameApp() = default;
    AppOptions options_;
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::Prefs> prefs_;
    std::unique_ptr<engine::Clock> clock_;
    engine::ManualClock* manualClock_ = nullptr;
    double clockCarryMicros_ = 0;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<engine::Http> http_;
    engine::CurlHttp* curlHttp_ = nullptr;  // http_ when it is the libcurl client
    std::unique_ptr<engine::AudioBackend> audio_;
    engine::RecordingAudio* recordingAudio_ = nullptr;
    std::unique_ptr<engine::Input> input_;
    std::unique_ptr<engine::Screen> screen_;
    std::unique_ptr<engine::Browser> browser_;
    engine::RecordingBrowser* recordingBrowser_ = nullptr;
    std::unique_ptr<engine::Device> device_;
    std::unique_ptr<platform::StandIns> standIns_;
    std::unique_ptr<engine::World> world_;
};
