#include "app/GameApp.h"

#include <cmath>
#include <cstdlib>
#include <random>

#include "app/DesktopServices.h"
#include "app/XdgDirs.h"
#include "engine/Audio.h"
#include "engine/CheckedCast.h"
#include "engine/Clock.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/NullServices.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefs.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/UI.h"
#include "online/RestoreLinkOffer.h"
#include "platform/StandIns.h"
#include "scenes/Scenes.h"
#ifdef __EMSCRIPTEN__
#include "app/web/WebServices.h"
#include "engine/FetchHttp.h"
#include "platform/WebPage.h"
#else
#include "engine/CurlHttp.h"
#endif

namespace fs = std::filesystem;

GameApp::~GameApp() {
    // The world goes first: its components may still talk to the services while they are destroyed.
    world_.reset();
    standIns_.reset();
}

// Without XDG_DATA_HOME and HOME the system's temporary folder stands in, so the result always
// ends in a "hoglet" folder.
fs::path GameApp::defaultDataDir() {
    fs::path base = xdgDataHome();
    return (base.empty() ? fs::temp_directory_path() : base) / "hoglet";
}

std::optional<fs::path> GameApp::defaultConfigFile() {
#ifdef __EMSCRIPTEN__
    // The page carries its settings file, when it was built with one, at the root of its files.
    std::error_code missing;
    if (fs::is_regular_file("/config.json", missing)) return fs::path("/config.json");
    return std::nullopt;
#endif
    fs::path base = xdgConfigHome();
    if (base.empty()) return std::nullopt;
    fs::path file = base / "hoglet" / "config.json";
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as no file instead of
    // throwing; create() then runs on default settings. A file named in the options skips this
    // test.
    if (fs::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

std::unique_ptr<GameApp> GameApp::create(AppOptions options, std::string& error, BackendServices backend) {
    std::unique_ptr<GameApp> app(new GameApp());
    app->options_ = options;

    // Settings: the file, then the command line's overrides.
    auto configFile = options.configFile ? options.configFile : defaultConfigFile();
    if (configFile) {
        auto loaded = engine::Settings::load(*configFile, error);
        if (!loaded) return nullptr;
        app->settings_ = std::make_unique<engine::Settings>(std::move(*loaded));
    } else {
        app->settings_ = std::make_unique<engine::Settings>();
    }
    for (auto& [key, value] : options.settingOverrides) app->settings_->set(key, value);
    if (options.language) app->settings_->set("device.language", *options.language);
    // How much of the log a player sees (--verbose sets "debug"); the capture keeps every line.
    std::string levelName = app->settings_->getString("log.level", "warning");
    auto level = engine::parseLogLevel(levelName);
    if (!level)
        engine::Log::warning("log.level: not error, warning, info or debug: " + levelName +
                             "; using warning");
    engine::Log::setEchoLevel(level.value_or(engine::LogLevel::Warning));
#ifdef __EMSCRIPTEN__
    // The page and its server share one origin unless the settings name another server.
    if (!app->settings_->has("server.baseUrl"))
        app->settings_->set("server.baseUrl", platform::web::pageOrigin() + "/");
#endif
    // Headless runs (tests, automation) never pop up desktop notifications unless asked to.
    if (options.headless && !app->settings_->has("notifications.desktop"))
        app->settings_->set("notifications.desktop", false);

    // Data folder.
    app->dataDir_ = options.dataDir ? *options.dataDir : defaultDataDir();
    std::error_code ec;
    fs::create_directories(app->dataDir_, ec);
    if (ec) {
        error = "cannot create the data folder " + app->dataDir_.string() + ": " + ec.message();
        return nullptr;
    }

    if (options.memoryPrefs)
        app->prefs_ = engine::makeMemoryPrefs();
    else
        app->prefs_ = engine::SqlitePrefs::open(app->dataDir_ / "prefs.db");
#ifdef __EMSCRIPTEN__
    if (!options.memoryPrefs) app->prefs_ = web::syncedPrefs(std::move(app->prefs_));
#endif

    if (options.clockStart) {
        auto manual = std::make_unique<engine::ManualClock>(*options.clockStart);
        app->manualClock_ = manual.get();
        app->clock_ = std::move(manual);
    } else {
        app->clock_ = std::make_unique<engine::SystemClock>();
    }

    fs::path assets = options.assetsDir ? *options.assetsDir : engine::Resources::defaultRoot();
    app->resources_ = std::make_unique<engine::Resources>(assets);

    if (!options.networkOff) {
        // Every reply is held in memory whole: a server (or anyone in its place) must not be able to
        // make the game hold gigabytes. Pictures have a limit of their own.
        // A whole number of at most 1 GB: it fits a size_t even in the browser's 32 bits.
        const size_t maxBodyBytes = static_cast<size_t>(
            engine::truncatedTo<uint32_t>(app->settings_->number(engine::number_settings::kServerMaxReply))
                .value_or(1024 * 1024));
#ifdef __EMSCRIPTEN__
        app->http_ = std::make_unique<engine::FetchHttp>(maxBodyBytes);
#else
        engine::CurlHttp::Options web;
        web.maxBodyBytes = maxBodyBytes;
        web.held = backend.holdWebClient;
        auto curl = std::make_unique<engine::CurlHttp>(web);
        app->curlHttp_ = curl.get();
        app->http_ = std::move(curl);
#endif
    } else
        app->http_ = std::make_unique<engine::NullHttp>();

    if (backend.audio) {
        app->audio_ = std::move(backend.audio);
    } else {
        auto rec = std::make_unique<engine::RecordingAudio>();
        app->recordingAudio_ = rec.get();
        app->audio_ = std::move(rec);
    }
    app->input_ = std::make_unique<engine::Input>();
    app->screen_ = backend.screen
                       ? std::move(backend.screen)
                       : std::make_unique<engine::BlankScreen>(engine::roundedTo<int>(scenes::kCanvasSize.x),
                                                               engine::roundedTo<int>(scenes::kCanvasSize.y));
#ifdef __EMSCRIPTEN__
    auto browser = std::make_unique<web::WebBrowser>();
    std::string systemLocale = platform::web::pageLanguage();
#else
    auto browser = std::make_unique<DesktopBrowser>(!options.headless &&
                                                    app->settings_->getBool("browser.launch", true));
    std::string systemLocale = desktopLocale();
#endif
    app->recordingBrowser_ = browser.get();
    app->browser_ = std::move(browser);

    std::string locale = app->settings_->getString("device.language", systemLocale);
#ifdef __EMSCRIPTEN__
    // The page keeps this folder in IndexedDB, apart from the saves (the album lists it); each photo
    // is also handed to the player (the share sheet on a phone, else a download).
    fs::path pictures = platform::web::kPhotosDir;
#else
    fs::path pictures = app->settings_->has("device.picturesPath")
                            ? fs::path(app->settings_->getString("device.picturesPath"))
                            : (options.headless ? app->dataDir_ / "Pictures" : desktopPicturesDir());
#endif
    app->device_ =
        std::make_unique<AppDevice>(engine::systemLanguageFromLocale(locale), app->dataDir_, pictures);

    engine::WorldServices services;
    services.prefs = app->prefs_.get();
    services.clock = app->clock_.get();
    services.resources = app->resources_.get();
    services.http = app->http_.get();
    services.audio = app->audio_.get();
    services.input = app->input_.get();
    services.screen = app->screen_.get();
    services.browser = app->browser_.get();
    services.device = app->device_.get();
    services.settings = app->settings_.get();
    app->standIns_ = platform::StandIns::create(*app->settings_, app->dataDir_);
    services.bridge = &app->standIns_->bridge();
    app->world_ = std::make_unique<engine::World>(services);
    engine::World& world = *app->world_;
    // Setting the game up runs game code (the restore offer, the stand-ins' wiring): in this world.
    engine::WorldScope running(world);

    uint64_t seed = options.seed ? *options.seed : (options.headless ? 1 : std::random_device{}());
    world.random().seed(seed);

    scenes::setUpCanvas(world);
    world.registerScene("Loading", scenes::buildLoading);
    world.registerScene("UI", scenes::buildUI);
    world.registerScene("Boot", scenes::buildBoot);
    world.registerScene("push", scenes::buildPush);
    world.registerScene("default", scenes::buildMain);
    scenes::registerShellTemplates(*app->resources_);
    scenes::registerMainTemplates(*app->resources_);
    scenes::registerOnlineTemplates(*app->resources_);
    engine::ui::installEventSystem(world);
    if (options.restoreCode) RestoreLinkOffer::Offer(world, *options.restoreCode);
    // Keyboard play; the main actions' shortcuts press their buttons where a tap could.
    using engine::Key;
    if (app->settings_->getBool("ui.keyboardPlay", true))
        engine::ui::installKeyboardFocus(world, {{Key::F, {"food"}},
                                                 {Key::W, {"water"}},
                                                 {Key::P, {"picture"}},
                                                 {Key::H, {"pool"}},
                                                 {Key::V, {"watch", "watch_end"}},
                                                 {Key::M, {"menu", "menu_close"}}});
    app->standIns_->attach(world);
    return app;
}

// Does nothing when the network is off, since curlHttp_ is then null, and nothing in the browser
// build.
void GameApp::startWebClient() {
#ifndef __EMSCRIPTEN__
    if (curlHttp_) curlHttp_->start();
#endif
}

void GameApp::start() {
    world_->loadSceneNow("Loading");
}

void GameApp::startIn(const std::string& sceneName) {
    world_->loadSceneNow(sceneName);
}

void GameApp::frame(double seconds) {
    // The stand-ins' frame after the world's answers the game's callbacks (an ad closed, a toast).
    engine::WorldScope running(*world_);
    if (manualClock_) {
        // Whole microseconds only, carrying the rest, so 60 frames of 1/60 s are exactly one second.
        clockCarryMicros_ += seconds * 1e6;
        double whole = std::floor(clockCarryMicros_);
        clockCarryMicros_ -= whole;
        manualClock_->advance(whole / 1e6);
    }
    world_->step(seconds);
    standIns_->frame(*world_);
    input_->endFrame();
}

void GameApp::setPaused(bool p) {
    engine::WorldScope running(*world_);
    world_->setApplicationPaused(p);
    if (p) flush();
}

bool GameApp::paused() const {
    return world_->applicationPaused();
}

void GameApp::backgroundFrame() {
    engine::WorldScope running(*world_);
    standIns_->notifications().frame(*world_);
}

bool GameApp::flush() {
    // The reminders a pause has just scheduled are written once, with the store (a list that
    // cannot be written logs its error, as it always has; what this answers is the store).
    standIns_->notifications().flush();
    return prefs_->save();
}

bool GameApp::quitRequested() const {
    return world_->quitRequested();
}
