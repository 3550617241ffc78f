// The per-frame cost of the game's own updates (no drawing): the headless GameApp in the main scene,
// with no food and with 100 pellets dropped by pressing the food button 100 times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void mainSceneFrame(benchmark::State& state) {
    engine::Log::setEcho(false);
    AppOptions options;
    options.memoryPrefs = true;
    options.networkOff = true;
    options.seed = 3;
    options.clockStart =
        engine::Instant{std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{9}};
    std::string error;
    auto app = GameApp::create(options, error);
    if (!app) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The benchmark reads the game between frames (the dump): in the game's world.
    engine::WorldScope running(app->world());
    ScriptRunner runner(*app);
    registerCoreCommands(runner);
    registerSimCommands(runner);
    app->startIn("default");
    for (int i = 0; i < 120; ++i) app->frame(kFrame);
    std::ostringstream out;
    auto pellets = [&] {
        auto d = runner.dump();
        return d.contains("pellets") && d["pellets"].is_number() ? d["pellets"].get<int64_t>() : int64_t{-1};
    };
    // The pet eats the food as it goes: between batches of frames (untimed) the food is topped up
    // again, so every timed frame runs with about the asked-for number of pellets.
    auto refill = [&] {
        for (int64_t have = pellets(), i = 0; have >= 0 && have < state.range(0) && i < 2 * state.range(0);
             ++i) {
            runner.runLine("press food", out);
            app->frame(kFrame);
            have = pellets();
        }
    };
    refill();
    state.counters["pellets_start"] = static_cast<double>(pellets());
    int64_t frames = 0;
    for (auto _ : state) {
        app->frame(kFrame);
        if (++frames % 600 == 0 && state.range(0) > 0) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
    }
    state.counters["pellets_end"] = static_cast<double>(pellets());
    engine::Log::clear();
}

}  // namespace

BENCHMARK(mainSceneFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
