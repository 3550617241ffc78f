#include "app/window/WindowRunner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string_view>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <sstream>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include "app/PageFields.h"
#include "text/StringMasterManager.h"
#endif

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "app/WindowNumbers.h"
#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "engine/RasterCache.h"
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

// The start-up's milestones, logged at debug level on the monotonic clock: "start-up: WHAT at N ms",
// counted from when the program's own code first ran (the loader has mapped, linked and relocated
// every library by then: what a timer outside the process sees before the first line is that).
const Clock::time_point g_programStart = Clock::now();

void milestone(std::string_view what) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - g_programStart).count();
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", ms);
    engine::Log::debug("start-up: " + std::string(what) + " at " + at + " ms");
}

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

#ifndef __EMSCRIPTEN__
// Mesa's software rasterisers name themselves in GL_RENDERER: "llvmpipe (LLVM 15.0.6, 256 bits)",
// "softpipe", "Software Rasterizer" (the classic swrast).
bool softwareGlName(std::string_view name) {
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (name.find(soft) != std::string_view::npos) return true;
    return false;
}

bool envSays(const char* name, std::initializer_list<std::string_view> values) {
    const char* v = std::getenv(name);
    if (!v) return false;
    for (std::string_view value : values)
        if (value == v) return true;
    return false;
}

// Why the only OpenGL here would be a software one, found without loading any GL (loading Mesa
// maps its shader compiler, tens of megabytes that stay): Mesa told to rasterise in software, or no
// graphics device at all (a virtual machine, a container, a CI host; Xvfb). Empty when a device is
// there: then only asking the driver tells.
std::string softwareGlWithoutLooking() {
    if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        v && *v && std::string_view(v) != "0" && std::string_view(v) != "false")
        return "LIBGL_ALWAYS_SOFTWARE is set";
    if (envSays("GALLIUM_DRIVER", {"llvmpipe", "softpipe", "swrast"}))
        return std::string("GALLIUM_DRIVER is ") + std::getenv("GALLIUM_DRIVER");
    std::error_code ec;
    // DRM devices (Mesa's hardware drivers) and NVIDIA's own driver.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return "";
    }
    if (std::filesystem::exists("/dev/nvidia0", ec)) return "";
    return "no graphics device (/dev/dri)";
}

// The GL renderer's own name (GL_RENDERER) of an OpenGL SDL renderer; empty for any other.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !std::string_view(info.name).starts_with("opengl"))
        return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}
#endif

SDL_Renderer* softwareRenderer(SDL_Window* window) {
    // The software renderer draws into the window's surface; left to itself, SDL would show that
    // surface through an OpenGL texture, loading the very GL driver this renderer is chosen to
    // avoid (Mesa's shader compiler alone maps 50 MB). X11's shared memory shows it as cheaply.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

// The renderer `window.renderer` asks for. `auto` draws with SDL's software renderer where the only
// OpenGL is a software one: for this game's frames (a few changed boxes copied pixel for pixel) it
// costs a fraction of llvmpipe's CPU and memory (no shader compiler, no texture copies, no
// rasteriser threads). A renderer named in SDL_RENDER_DRIVER is taken as asked. No vsync: the loop
// keeps its own frame rate and measures real frame times.
bool createRenderer(Window& w, RendererChoice choice) {
#ifdef __EMSCRIPTEN__
    (void)choice;  // a page draws with WebGL, and the browser picks the device behind it
#else
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    if (choice == RendererChoice::Auto && !(asked && *asked)) {
        std::string why = softwareGlWithoutLooking();
        if (!why.empty()) {
            engine::Log::debug("only software OpenGL here (" + why +
                               "): drawing with SDL's software renderer");
            choice = RendererChoice::Software;
        }
    }
    if (choice == RendererChoice::Software) {
        w.renderer = softwareRenderer(w.window);
        if (w.renderer) return true;
        engine::Log::warning(std::string("SDL's software renderer cannot draw here, trying OpenGL: ") +
                             SDL_GetError());
    }
#endif
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
#ifndef __EMSCRIPTEN__
    if (w.renderer && choice == RendererChoice::Auto && !(asked && *asked)) {
        // A graphics device is there, yet the driver may still rasterise in software (an X server
        // without direct rendering): the driver says which.
        const std::string name = glRendererName(w.renderer);
        if (softwareGlName(name)) {
            SDL_DestroyRenderer(w.renderer);
            w.renderer = softwareRenderer(w.window);
            if (w.renderer) {
                engine::Log::debug("OpenGL here is " + name +
                                   ", a software one: drawing with SDL's software renderer");
                return true;
            }
            w.renderer =
                SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        }
    }
#endif
    if (!w.renderer) w.renderer = softwareRenderer(w.window);
    return w.renderer != nullptr;
}

bool openWindow(Window& w, const engine::Settings& settings, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Closing the window is the game's quit; a terminal's Ctrl+C goes through our own handler.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    milestone("opening the window");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    w.sdl = true;
    milestone("SDL's video started");
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
#ifdef __EMSCRIPTEN__
    // The page's canvas: the game's own 540x960 frame, which the page scales to fit the viewport.
    int width = 540, height = 960;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    (void)settings;
#else
    const WindowNumbers chosen = windowNumbers(settings);
    int width = chosen.width, height = chosen.height;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    w.window =
        SDL_CreateWindow("Hoglet", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!w.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(w.window, 135, 240);
    milestone("window created");
#ifdef __EMSCRIPTEN__
    const RendererChoice choice = RendererChoice::Gl;  // the page's WebGL
#else
    const RendererChoice choice = chosen.renderer;
#endif
    if (!createRenderer(w, choice)) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w.renderer, &info) == 0)
        engine::Log::debug(std::string("drawing with ") + info.name);
    milestone("renderer created");
    return true;
}

// Pictures pass through buffers of a megabyte or more (a full-screen picture read from the disk
// cache before its texture is made). glibc raises its mmap threshold to the largest block freed,
// after which such buffers come from the heap and stay in it once freed; a fixed threshold gives
// them back at once (1.3 MB less at the peak). Set once the first frame is shown: before it, every
// large block of the window's and the GL driver's start-up would be mapped and unmapped on its own
// (6-12 ms more to create an OpenGL context).
void fixMmapThreshold() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

int runScript(GameApp& app, engine::SdlAudio& audio, const CommandLine& cl, std::atomic<bool>& stop,
              const engine::SdlEventPump& pump, const engine::SdlDrawer& drawer,
              void (*registerAll)(ScriptRunner&)) {
    ScriptRunner runner(app);
    registerAll(runner);
    // A script's replies may need the web client and the sound from its first command on.
    app.startWebClient();
    audio.open();
    fixMmapThreshold();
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
                            {"cut", f.cut},
                            {"lines", f.lines},
                            {"unitPixels", f.unitPixels}});
        return list;
    });
    std::ifstream file;
    std::istream* in = &std::cin;
    if (*cl.script != "-") {
        file.open(*cl.script);
        if (!file) {
            std::cerr << "hoglet: cannot read script " << engine::escapeForLog(*cl.script) << "\n";
            return 2;
        }
        in = &file;
    }
    std::string line;
    // The window's one game runs for as long as the script does (the runner sets it for each command).
    engine::WorldScope running(app.world());
    while (!stop && !pump.closeRequested() && std::getline(*in, line)) {
        if (runner.runLine(line, std::cout)) break;
    }
    bool flushed = app.flush();
    return runner.failed() || !flushed ? 1 : 0;
}

// One game in its window: the window, the game with the window's services, the drawing caches and
// the event pump, wired together; the frames are run by whoever holds it (the desktop's loop, or the
// browser's per-frame callback).
class WindowSession {
public:
    // False, with `exitCode` and a line on stderr, when the window or the game cannot start.
    bool open(const CommandLine& cl, int& exitCode);
    ~WindowSession();

    GameApp& app() { return *app_; }
    engine::SdlEventPump& pump() { return *pump_; }
    const engine::SdlDrawer& drawer() const { return *drawer_; }
    engine::SdlAudio& audio() { return *audio_; }
    SDL_Window* window() const { return window_.window; }
    bool running() const { return !pump_->closeRequested() && !app_->quitRequested(); }
    // One real-time frame, then the finished frame shown; answers how long until the next is due.
    double frame();

private:
    Clock::time_point startedAt_ = Clock::now();
    Clock::time_point last_;
    double fpsSetting_ = 0;
    Window window_;
    engine::SdlScreen* screen_ = nullptr;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::RasterCache> rasters_;
    std::unique_ptr<engine::ImageCache> images_;
    std::unique_ptr<engine::TextCache> text_;
    std::unique_ptr<engine::SdlDrawer> drawer_;
    std::unique_ptr<engine::SdlEventPump> pump_;
    bool mainSceneDrawn_ = false;
    bool firstDrawn_ = false;            // the start-up's milestones end with the first frame
    engine::SdlAudio* audio_ = nullptr;  // the game's sound (app_ owns it)
    bool started_ = false;               // the web client and the sound device wait for the first frame shown
};

bool WindowSession::open(const CommandLine& cl, int& exitCode) {
    exitCode = 2;
    std::string error;
    auto settings = windowSettings(cl, error);
    if (!settings) {
        std::cerr << "hoglet: " << engine::escapeForLog(error) << "\n";
        return false;
    }
    if (!openWindow(window_, *settings, error)) {
        std::cerr << "hoglet: " << engine::escapeForLog(error)
                  << " (run with --headless where there is no display)\n";
        return false;
    }

    BackendServices backend;
    auto screen = std::make_unique<engine::SdlScreen>(window_.window, window_.renderer);
    screen_ = screen.get();
    backend.screen = std::move(screen);
    // The sound device opens once the first frame is shown (sounds asked for meanwhile start then).
    auto audio = std::make_unique<engine::SdlAudio>(settings->getBool("audio.enabled", true), true);
    audio_ = audio.get();
    backend.audio = std::move(audio);
    // Loading libcurl while the first frame is drawn slows that frame: the web client waits for it.
    backend.holdWebClient = true;
    AppOptions options = cl.app;
    options.headless = false;
    app_ = GameApp::create(options, error, std::move(backend));
    if (!app_) {
        std::cerr << "hoglet: " << engine::escapeForLog(error) << "\n";
        return false;
    }
    milestone("game built (store read, managers made)");
    engine::World& world = app_->world();
    engine::SdlScreen& screenRef = *screen_;

    // Rasterised pictures are kept between runs; a folder that cannot be written only costs time.
#ifdef __EMSCRIPTEN__
    // Not in a page: its files live in memory and go with it, so keeping the rasters there only
    // costs the time to write them (a tenth of the start on a phone) and the memory.
    rasters_ = std::make_unique<engine::RasterCache>(std::filesystem::path(), 0);
#else
    rasters_ = std::make_unique<engine::RasterCache>(engine::RasterCache::defaultDir(),
                                                     windowNumbers(*settings).cacheMaxBytes);
#endif
    images_ = std::make_unique<engine::ImageCache>(window_.renderer, app_->resources(), rasters_.get());
    text_ = std::make_unique<engine::TextCache>(window_.renderer, app_->resources());
    drawer_ = std::make_unique<engine::SdlDrawer>(window_.renderer, *images_, *text_,
                                                  settings->getBool("window.cacheLayers", true));
    pump_ = std::make_unique<engine::SdlEventPump>(window_.window, screenRef,
                                                   [this](bool paused) { app_->setPaused(paused); });

    // Window events come first in the frame, so the UI event system sees this frame's pointer.
    world.eventHooks.insert(world.eventHooks.begin(), [this](engine::World& wd) { pump_->pump(wd); });
    bool skipUnchanged = settings->getBool("window.skipUnchangedFrames", true);
    screenRef.setDrawer([this, &world, skipUnchanged](engine::Redraw what) {
        // Not skipping: every frame is shown, though still only what changed is drawn again.
        if (!skipUnchanged && what == engine::Redraw::IfChanged) what = engine::Redraw::Show;
        bool drawn = drawer_->draw(world, screen_->width(), screen_->height(), what);
        images_->endFrame();
        text_->endFrame();
        return drawn;
    });
    screenRef.setCaptureDrawer([this, &world] {
        drawer_->drawGameOnly(world, screen_->width(), screen_->height());
        images_->endFrame();
        text_->endFrame();
    });
    world.drawHook = [this](engine::World& wd) {
        if (pump_->hidden()) return;
        const bool first = !firstDrawn_;
        firstDrawn_ = true;
        if (first) milestone("first frame: game updated, drawing");
        screen_->drawFrame();
        if (first) milestone("first frame drawn (its pictures and fonts loaded)");
        if (!mainSceneDrawn_ && wd.activeScene().name == "default") {
            mainSceneDrawn_ = true;
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - startedAt_).count();
            engine::Log::debug("first frame of the main scene drawn " +
                               std::to_string(engine::roundedTo<int64_t>(ms)) + " ms after start");
#ifdef __EMSCRIPTEN__
            // The page hears of it too (its tests time the start from the page's own clock).
            // clang-format off
            EM_ASM({ if (Module.onHogletMainScene) Module.onHogletMainScene($0); }, ms);
            // clang-format on
#endif
        }
    };

    std::string startScene = settings->getString("window.startScene", "");
    if (startScene.empty())
        app_->start();
    else if (world.buildIndexOf(startScene) >= 0)
        app_->startIn(startScene);
    else {
        engine::Log::warning("window.startScene: no scene named '" + startScene + "': starting normally");
        app_->start();
    }
    milestone("first scene loaded");
    fpsSetting_ = windowNumbers(*settings).fps;
    last_ = Clock::now();
    exitCode = 0;
    return true;
}

double WindowSession::frame() {
    auto now = Clock::now();
    app_->frame(std::chrono::duration<double>(now - last_).count());
    screen_->present();  // the frame is complete (its end-of-frame captures are done): show it
    if (!started_) {
        milestone("first frame shown");
        started_ = true;
#ifdef __EMSCRIPTEN__
        // The page takes its download bar away once the game shows something.
        // clang-format off
        EM_ASM({ if (Module.onHogletFirstFrame) Module.onHogletFirstFrame(); });
        // clang-format on
#endif
        app_->startWebClient();
        audio_->open();
        fixMmapThreshold();
        milestone("web client and sound device started");
    }
    last_ = now;
    engine::World& world = app_->world();
    double fps =
        fpsSetting_ > 0
            ? fpsSetting_
            : (world.targetFrameRate >= 1 && world.targetFrameRate <= 1000 ? world.targetFrameRate : 60);
    return 1.0 / fps;
}

WindowSession::~WindowSession() {
    if (app_ && pump_) {
        engine::World& world = app_->world();
        world.drawHook = nullptr;
        screen_->setDrawer(nullptr);
        screen_->setCaptureDrawer(nullptr);
        engine::Log::debug("frames drawn: " + std::to_string(screen_->framesDrawn()) + " of " +
                           std::to_string(world.frameCount()) +
                           " (the others looked the same); composed whole " +
                           std::to_string(drawer_->wholeFrames()) + ", in changed boxes " +
                           std::to_string(drawer_->partialFrames()));
        world.eventHooks.erase(world.eventHooks.begin());
    }
    pump_.reset();
    drawer_.reset();
    text_.reset();
    images_.reset();
    // The game goes before the window: its screen and sound still hold SDL objects.
    app_.reset();
}

int runRealTime(WindowSession& session, std::atomic<bool>& stop) {
    GameApp& app = session.app();
    engine::SdlEventPump& pump = session.pump();
    // The window's one game runs for as long as the loop does.
    engine::WorldScope running(app.world());
    auto next = Clock::now();
    while (!stop && session.running()) {
        if (pump.hidden()) {
            // Minimised: nothing is drawn or run; wake for events a few times a second.
            SDL_WaitEventTimeout(nullptr, 250);
            pump.pump(app.world());
            if (!pump.hidden()) next = Clock::now();
            continue;
        }
        auto period = engine::secondsAs<Clock::duration>(session.frame());
        next += period;
        auto after = Clock::now();
        if (next < after - period) next = after;  // fell behind (a long frame): do not race to catch up
        std::this_thread::sleep_until(next);
    }
    return app.flush() ? 0 : 1;
}

}  // namespace

int runWindow(const CommandLine& cl, std::atomic<bool>& stop, void (*registerAll)(ScriptRunner&)) {
    int rc = 0;
    WindowSession session;
    if (!session.open(cl, rc)) return rc;
    if (cl.script)
        return runScript(session.app(), session.audio(), cl, stop, session.pump(), session.drawer(),
                         registerAll);
    return runRealTime(session, stop);
}

// The browser section holds JavaScript, which clang-format would break.
// clang-format off
#ifdef __EMSCRIPTEN__
// The browser runs the page's frames itself: the game gets one frame per animation frame through
// emscripten's main loop (no loop of ours may block the page), and the page's events reach it through
// the functions below, which the page's script (src/app/web/page/) calls.
namespace {

struct BrowserGame {
    WindowSession session;
    std::unique_ptr<ScriptRunner> script;
    Clock::time_point due = Clock::now();
    long backgroundTimer = 0;
    bool ended = false;
    std::string fieldsTold;    // the text fields as the page was last told of them
    std::string languageTold;  // the game's language, likewise
};
BrowserGame* g_browserGame = nullptr;

// Sound goes quiet with the page and comes back with it (the browser's audio runs on by itself).
EM_JS(void, hoglet_page_audio, (int on), {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (on) context.resume();
    else context.suspend();
});

EM_JS(void, hoglet_page_fields, (const char* fields), { Module.hoglet.fields(JSON.parse(UTF8ToString(fields))); });

EM_JS(void, hoglet_tell_language, (const char* code), { Module.hoglet.rememberLanguage(UTF8ToString(code)); });

EM_JS(void, hoglet_page_ended, (const char* why), { Module.hoglet.ended(UTF8ToString(why)); });

// What the page shows beside the canvas follows the game: its HTML text fields over the topmost
// panel's fields, and its own texts in the game's language.
void tellPage(BrowserGame& game) {
    engine::World& world = game.session.app().world();
    std::string fields = page_fields::describe(world).dump();
    if (fields != game.fieldsTold) {
        game.fieldsTold = fields;
        hoglet_page_fields(fields.c_str());
    }
    if (auto* strings = world.singleton<StringMasterManager>()) {
        std::string language = strings->GetCurrentLangName();
        if (language != game.languageTold) {
            game.languageTold = language;
            hoglet_tell_language(language.c_str());
        }
    }
}

// The game ends in this tab: no more frames, no sound, nothing more written unless `save`; the page
// says why ("quit": the player quit; "elsewhere": another tab took the game over).
void endGame(BrowserGame& game, bool save, const char* why) {
    game.ended = true;
    if (save) game.session.app().flush();
    emscripten_cancel_main_loop();
    if (game.backgroundTimer != 0) {
        emscripten_clear_interval(game.backgroundTimer);
        game.backgroundTimer = 0;
    }
    hoglet_page_audio(0);
    hoglet_page_ended(why);
}

void browserFrame(void*) {
    BrowserGame& game = *g_browserGame;
    engine::WorldScope running(game.session.app().world());
    if (!game.session.running()) {
        // A page cannot close its own tab: it shows an end screen instead.
        if (!game.ended) endGame(game, true, "quit");
        return;
    }
    if (game.session.pump().hidden()) return;
    // Animation frames come at the display's rate; the game's own rate (targetFrameRate) is kept by
    // leaving out the callbacks that come too early.
    auto now = Clock::now();
    if (now + std::chrono::milliseconds(4) < game.due) return;
    auto period = engine::secondsAs<Clock::duration>(game.session.frame());
    game.due += period;
    if (game.due < now) game.due = now + period;  // fell behind: do not race to catch up
    tellPage(game);
}

// The running game for a call from the page, or null once it has ended.
BrowserGame* pageGame() {
    return g_browserGame && !g_browserGame->ended ? g_browserGame : nullptr;
}

}  // namespace

extern "C" void hoglet_runtime_deps();  // src/app/web/library.js

int runWindowInBrowser(const CommandLine& cl, void (*registerAll)(ScriptRunner&)) {
    hoglet_runtime_deps();
    // Lives as long as the page.
    g_browserGame = new BrowserGame();
    int rc = 0;
    if (!g_browserGame->session.open(cl, rc)) return rc;
    g_browserGame->script = std::make_unique<ScriptRunner>(g_browserGame->session.app());
    registerAll(*g_browserGame->script);
    // Does not return: the page goes on calling browserFrame.
    emscripten_set_main_loop_arg(browserFrame, nullptr, 0, 1);
    return 0;
}

// The canvas is shown at another size, or the screen's density changed: SDL2 sizes it again (by the
// ratio the page answers, see src/app/web/library.js) and the game draws at the new size.
extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_canvas_resized() {
    BrowserGame* game = pageGame();
    if (!game || !game->session.window()) return;
    SDL_Window* window = game->session.window();
    SDL_SetWindowSize(window, 540, 960);
    // The window keeps its size in points, so SDL2 tells no one that its pixels changed: the
    // renderer (its viewport) and the game (its screen's size) hear it from this event, as after a
    // desktop window's resize.
    SDL_Event changed{};
    changed.type = SDL_WINDOWEVENT;
    changed.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    changed.window.windowID = SDL_GetWindowID(window);
    changed.window.data1 = 540;
    changed.window.data2 = 960;
    SDL_PushEvent(&changed);
}

// The page was hidden or left (1), or is shown again (0): the app's pause, which writes the saves.
extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_page_hidden(int hidden) {
    BrowserGame* game = pageGame();
    if (!game) return;
    engine::WorldScope running(game->session.app().world());
    game->session.pump().setHidden(hidden != 0);
    hoglet_page_audio(hidden ? 0 : 1);
    // A hidden page gets no animation frames; a timer (which the browser slows down, but runs) lets
    // the reminders due meanwhile appear.
    if (hidden && game->backgroundTimer == 0) {
        game->backgroundTimer = emscripten_set_interval(
            [](void*) {
                BrowserGame* game = pageGame();
                if (!game || !game->session.pump().hidden()) return;
                engine::WorldScope running(game->session.app().world());
                game->session.app().backgroundFrame();
            },
            1000, nullptr);
    } else if (!hidden && game->backgroundTimer != 0) {
        emscripten_clear_interval(game->backgroundTimer);
        game->backgroundTimer = 0;
    }
    if (!hidden) game->due = Clock::now();
}

// Another tab of the same game takes over (1: this tab saves first, as when the app is left; 0: the
// other tab has taken the saves already, so nothing more may be written here).
extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_page_stop(int save) {
    BrowserGame* game = pageGame();
    if (!game) return;
    engine::WorldScope running(game->session.app().world());
    if (save) game->session.pump().setHidden(true);
    endGame(*game, save != 0, "elsewhere");
}

// The page's text field `index` over the topmost panel `panel` (the ids of describe()): the player
// typed into it; answers the text the game's field holds then (its rules may have changed it).
extern "C" EMSCRIPTEN_KEEPALIVE const char* hoglet_field_typed(double panel, int index, const char* text) {
    static std::string held;
    BrowserGame* game = pageGame();
    if (!game) return nullptr;
    engine::WorldScope running(game->session.app().world());
    auto now = page_fields::typed(game->session.app().world(), static_cast<uint64_t>(panel), index, text);
    if (!now) return nullptr;
    held = *now;
    return held.c_str();
}

// The page's text field took (1) or lost (0) the keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_field_focus(double panel, int index, int on) {
    BrowserGame* game = pageGame();
    if (!game) return;
    engine::WorldScope running(game->session.app().world());
    page_fields::focused(game->session.app().world(), static_cast<uint64_t>(panel), index, on != 0);
}

// Enter in the page's text field: the panel's OK. Answers 1 when the field wants the keyboard still.
extern "C" EMSCRIPTEN_KEEPALIVE int hoglet_field_enter(double panel, int index) {
    BrowserGame* game = pageGame();
    if (!game) return 0;
    engine::WorldScope running(game->session.app().world());
    return page_fields::entered(game->session.app().world(), static_cast<uint64_t>(panel), index) ? 1 : 0;
}

// The browser's back button or gesture: the back key, pressed and released.
extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_back() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = SDLK_AC_BACK;
        event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        SDL_PushEvent(&event);
    }
}

// One line of the script mode's commands, as `hoglet --script` takes them; answers their output.
// The page's tests and tools use it (Module.ccall("hoglet_script", "string", ["string"], [line])).
extern "C" EMSCRIPTEN_KEEPALIVE const char* hoglet_script(const char* line) {
    static std::string output;
    if (!g_browserGame || !g_browserGame->script) return "";
    std::ostringstream out;
    g_browserGame->script->runLine(line, out);
    output = out.str();
    return output.c_str();
}
#endif
// clang-format on
