// hoglet: the game. A window by default; --headless for automation and tests.
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/CommandLine.h"
#include "app/DesktopSession.h"
#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/Log.h"
#ifdef HOGLET_HAS_SDL
#include "app/window/WindowRunner.h"
#endif

namespace {

// Picks how the game runs and turns the outcome into a process exit code. main parses the
// arguments, answers help and version requests at once, starts the desktop session, installs the
// signal handlers and then goes either headless or to a window. The stop flag is shared by the
// handler, the headless real-time loop and the desktop window runner. Set-up failures here exit
// with 2.
std::atomic<bool> g_stop{false};
// Does no more than store to the atomic: a signal can interrupt the program at almost any point,
// so flushing and teardown are left to the loop that polls the flag.
void onSignal(int) {
    g_stop = true;
}

void registerAllCommands(ScriptRunner& runner) {
    registerCoreCommands(runner);
    registerSimCommands(runner);
    registerShellCommands(runner);
    registerOnlineCommands(runner);
    registerWindowCommands(runner);
    registerComfortCommands(runner);
}

int runHeadless(GameApp& app, const CommandLine& cl) {
    app.start();
    if (cl.script) {
        ScriptRunner runner(app);
        registerAllCommands(runner);
        if (*cl.script == "-") return runner.run(std::cin, std::cout);
        std::ifstream in(*cl.script);
        if (!in) {
            std::cerr << "hoglet: cannot read script " << engine::escapeForLog(*cl.script) << "\n";
            return 2;
        }
        return runner.run(in, std::cout);
    }
    // No script: run in real time until quit or a signal.
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!g_stop && !app.quitRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        auto now = clock::now();
        // The step is the measured time, not the nominal 16 ms: if the previous frame took 10 ms
        // to run, the sleep brings this one to at least 26 ms, passed as 0.026 seconds.
        app.frame(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    return app.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = parseCommandLine(args, error);
    if (!cl) {
        std::cerr << "hoglet: " << engine::escapeForLog(error) << "\n" << usageText();
        return 2;
    }
    if (cl->help) {
        std::cout << usageText();
        return 0;
    }
    if (cl->version) {
        std::cout << "hoglet " HOGLET_VERSION "\n";
        return 0;
    }
    // Declared before the headless game, so it is destroyed after it; keep this order.
    auto session = DesktopSession::start(*cl, error);
    if (!session) {
        std::cerr << "hoglet: " << engine::escapeForLog(error) << "\n";
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    if (cl->app.headless) {
        auto app = GameApp::create(cl->app, error);
        if (!app) {
            std::cerr << "hoglet: " << engine::escapeForLog(error) << "\n";
            return 2;
        }
        return runHeadless(*app, *cl);
    }
#if defined(HOGLET_HAS_SDL) && defined(__EMSCRIPTEN__)
    return runWindowInBrowser(*cl, registerAllCommands);
#elif defined(HOGLET_HAS_SDL)
    return runWindow(*cl, g_stop, registerAllCommands);
#else
    std::cerr << "hoglet: this build has no window; run with --headless\n";
    return 2;
#endif
}
