#include "app/window/WindowRunner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/backends/sdl/ImageCache.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlDrawer.h"
#include "engine/backends/sdl/SdlEventPump.h"
#include "engine/backends/sdl/SdlScreen.h"
#include "engine/backends/sdl/TextCache.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window's own settings come from the same file and flags the game reads; they are needed
// before the game exists, because the game is created with the window's services.
std::optional<engine::Settings> windowSettings(const CommandLine& cl, std::string& error) {
    engine::Settings settings;
    auto file = cl.app.configFile ? cl.app.configFile : GameApp::defaultConfigFile();
    if (file) {
        auto loaded = engine::Settings::load(*file, error);
        if (!loaded) return std::nullopt;
        settings = std::move(*loaded);
    }
    for (auto& [key, value] : cl.app.settingOverrides) settings.set(key, value);
    return settings;
}

// Everything SDL that lives as long as the window.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool sdl = false;
    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        IMG_Quit();
        if (sdl) SDL_Quit();
    }
};

bool openWindow(Window& w, const engine::Settings& settings, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Closing the window is the game's quit; a terminal's Ctrl+C goes through our own handler.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    w.sdl = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    int width = static_cast<int>(settings.getInt("window.width", 450));
    int height = static_cast<int>(settings.getInt("window.height", 800));
    if (width < 100 || height < 100 || width > 16384 || height > 16384) {
        engine::Log::warning("window.width/window.height out of range: using 450x800");
        width = 450;
        height = 800;
    }
    w.window = SDL_CreateWindow("Hoglet", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(w.window, 135, 240);
    // No vsync: the loop keeps its own frame rate and measures real frame times.
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!w.renderer)
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w.renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w.renderer, &info) == 0)
        engine::Log::debug(std::string("drawing with ") + info.name);
    return true;
}

int runScript(GameApp& app, const CommandLine& cl, std::atomic<bool>& stop, const engine::SdlEventPump& pump,
              const engine::SdlDrawer& drawer, void (*registerAll)(ScriptRunner&)) {
    ScriptRunner runner(app);
    registerAll(runner);
    // Window only: how every text of the last frame fitted its box (screen pixels).
    runner.addDumpField("textFits", [&drawer](GameApp&) {
        nlohmann::json list = nlohmann::json::array();
        auto rect = [](const engine::Rect& r) { return nlohmann::json::array({r.x, r.y, r.w, r.h}); };
        for (const auto& f : drawer.textFits())
            list.push_back({{"text", f.text},
                            {"box", rect(f.box)},
                            {"drawn", rect(f.drawn)},
                            {"askedPixels", f.askedPixels},
                            {"drawnPixels", f.drawnPixels},
                            {"cut", f.cut}});
        return list;
    });
    std::ifstream file;
    std::istream* in = &std::cin;
    if (*cl.script != "-") {
        file.open(*cl.script);
        if (!file) {
            std::cerr << "hoglet: cannot read script " << *cl.script << "\n";
            return 2;
        }
        in = &file;
    }
    std::string line;
    while (!stop && !pump.closeRequested() && std::getline(*in, line)) {
        if (runner.runLine(line, std::cout)) break;
    }
    bool flushed = app.flush();
    return runner.failed() || !flushed ? 1 : 0;
}

// The frame limiter's rate from "window.fps", kept within 1..1000: below one frame a second the loop
// would sleep through a quit request for minutes (0.001 slept 1000 s a frame and ignored SIGTERM).
// 0: not set, the game's own rate.
double windowFps(const engine::Settings& settings) {
    constexpr double kMin = 1, kMax = 1000;
    if (!settings.has("window.fps")) return 0;
    const double fps = settings.getDouble("window.fps", 0);
    if (fps >= kMin && fps <= kMax) return fps;
    const double used = fps > kMax ? kMax : kMin;
    engine::Log::warning("window.fps " + settings.getString("window.fps") +
                         " is out of range (1 to 1000): using " + std::to_string(static_cast<int>(used)));
    return used;
}

int runRealTime(GameApp& app, engine::SdlScreen& screen, std::atomic<bool>& stop, engine::SdlEventPump& pump,
                double fpsSetting) {
    engine::World& world = app.world();
    auto last = Clock::now();
    auto next = last;
    while (!stop && !pump.closeRequested() && !app.quitRequested()) {
        if (pump.hidden()) {
            // Minimised: nothing is drawn or run; wake for events a few times a second.
            SDL_WaitEventTimeout(nullptr, 250);
            pump.pump(world);
            if (!pump.hidden()) next = Clock::now();
            continue;
        }
        auto now = Clock::now();
        app.frame(std::chrono::duration<double>(now - last).count());
        screen.present();  // the frame is complete (its end-of-frame captures are done): show it
        last = now;
        double fps =
            fpsSetting > 0
                ? fpsSetting
                : (world.targetFrameRate >= 1 && world.targetFrameRate <= 1000 ? world.targetFrameRate : 60);
        auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        next += period;
        auto after = Clock::now();
        if (next < after - period) next = after;  // fell behind (a long frame): do not race to catch up
        std::this_thread::sleep_until(next);
    }
    return app.flush() ? 0 : 1;
}

}  // namespace

int runWindow(const CommandLine& cl, std::atomic<bool>& stop, void (*registerAll)(ScriptRunner&)) {
    auto startedAt = Clock::now();
    std::string error;
    auto settings = windowSettings(cl, error);
    if (!settings) {
        std::cerr << "hoglet: " << error << "\n";
        return 2;
    }
    Window w;
    if (!openWindow(w, *settings, error)) {
        std::cerr << "hoglet: " << error << " (run with --headless where there is no display)\n";
        return 2;
    }

    BackendServices backend;
    auto screen = std::make_unique<engine::SdlScreen>(w.window, w.renderer);
    engine::SdlScreen& screenRef = *screen;
    backend.screen = std::move(screen);
    backend.audio = std::make_unique<engine::SdlAudio>(settings->getBool("audio.enabled", true));
    AppOptions options = cl.app;
    options.headless = false;
    auto app = GameApp::create(options, error, std::move(backend));
    if (!app) {
        std::cerr << "hoglet: " << error << "\n";
        return 2;
    }
    engine::World& world = app->world();

    int rc = 0;
    {
        engine::ImageCache images(w.renderer, app->resources());
        engine::TextCache text(w.renderer, app->resources());
        engine::SdlDrawer drawer(w.renderer, images, text);
        engine::SdlEventPump pump(w.window, screenRef, [&app](bool paused) { app->setPaused(paused); });

        // Window events come first in the frame, so the UI event system sees this frame's pointer.
        world.eventHooks.insert(world.eventHooks.begin(), [&pump](engine::World& wd) { pump.pump(wd); });
        bool skipUnchanged = settings->getBool("window.skipUnchangedFrames", true);
        screenRef.setDrawer([&](bool force) {
            bool drawn = drawer.draw(world, screenRef.width(), screenRef.height(), force || !skipUnchanged);
            images.endFrame();
            text.endFrame();
            return drawn;
        });
        screenRef.setCaptureDrawer([&] {
            drawer.drawGameOnly(world, screenRef.width(), screenRef.height());
            images.endFrame();
            text.endFrame();
        });
        bool mainSceneDrawn = false;
        world.drawHook = [&](engine::World& wd) {
            if (pump.hidden()) return;
            screenRef.drawFrame();
            if (!mainSceneDrawn && wd.activeScene().name == "default") {
                mainSceneDrawn = true;
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - startedAt).count();
                engine::Log::debug("first frame of the main scene drawn " +
                                   std::to_string(static_cast<int>(ms)) + " ms after start");
            }
        };

        std::string startScene = settings->getString("window.startScene", "");
        if (startScene.empty())
            app->start();
        else if (world.buildIndexOf(startScene) >= 0)
            app->startIn(startScene);
        else {
            engine::Log::warning("window.startScene: no scene named '" + startScene + "': starting normally");
            app->start();
        }

        if (cl.script)
            rc = runScript(*app, cl, stop, pump, drawer, registerAll);
        else
            rc = runRealTime(*app, screenRef, stop, pump, windowFps(*settings));

        world.drawHook = nullptr;
        screenRef.setDrawer(nullptr);
        screenRef.setCaptureDrawer(nullptr);
        engine::Log::debug("frames drawn: " + std::to_string(screenRef.framesDrawn()) + " of " +
                           std::to_string(world.frameCount()) + " (the others looked the same)");
        world.eventHooks.erase(world.eventHooks.begin());
    }
    // The game goes before the window: its screen and sound still hold SDL objects.
    app.reset();
    return rc;
}
