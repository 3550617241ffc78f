// Script lines as an automation run sends them, run by the real command handlers of a headless game:
// any line is done or answers an error, without undefined behaviour in the argument arithmetic (a
// clock overflow, a float out of range). The window's commands (they write files) are left out, and
// the commands that run frames get small counts only, so one input stays fast.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace {

// frames, advance and wait-http run for as long as they are asked; the fuzzer only needs their parsing.
bool tooSlow(const std::string& line) {
    std::istringstream words(line);
    std::string command, arg;
    words >> command >> arg;
    if (command != "frames" && command != "advance" && command != "wait-http") return false;
    return arg.size() > 3 || arg.find_first_of("eE") != std::string::npos ||
           (arg.size() == 3 && arg.find_first_not_of("0123456789") == std::string::npos && arg > "120");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("hoglet-fuzz-script-" + std::to_string(getpid()));
    AppOptions options;
    options.headless = true;
    options.memoryPrefs = true;
    options.networkOff = true;
    options.dataDir = dataDir;
    options.seed = 1;
    options.clockStart = engine::parseIso8601("2024-01-01T00:00:00Z");
    std::string error;
    auto app = GameApp::create(options, error);
    if (!app) return 0;
    app->startIn("default");
    app->frame(1.0 / 60);
    ScriptRunner runner(*app);
    registerCoreCommands(runner);
    registerSimCommands(runner);
    registerShellCommands(runner);
    registerOnlineCommands(runner);
    std::ostringstream out;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < 16 && std::getline(lines, line); ++n) {
        if (tooSlow(line)) continue;
        if (runner.runLine(line, out)) break;
    }
    engine::Log::take();
    return 0;
}
