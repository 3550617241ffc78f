// Opening the growth album with a folder of photos: the menu's album button pressed on the headless
// GameApp, up to the first page drawn (every note read and checked, the photos sorted by pet, the
// first page's six pictures read). Against it, in the same run:
//   - the same open with an empty folder (what the album costs without photos), and
//   - the least any album could do: list the folder and read every note and six pictures, plain
//     (runs after the opens, on the folder they made).
// Each photo is a real PNG of the game's frame (410 x 730, what a 450 x 800 window's photo holds)
// with its note as the game writes it, half of them of an earlier pet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "device/PhotoAlbum.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/World.h"
#include "sim/TimeManager.h"
#include "ui/AlbumPanel.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A folder of `count` photos with their notes, made once per count for the whole run: the newer
// half of the pet `current` (the one in the home), the older half of an earlier pet.
const fs::path& benchRoot() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "hoglet-bench-album-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        if (!made) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        return fs::path(made);
    }();
    return root;
}

fs::path picturesFor(int count) {
    return benchRoot() / std::to_string(count);
}

fs::path photoFolder(int count, const album::Pet& current) {
    const fs::path pictures = picturesFor(count);
    const fs::path folder = pictures / "Tobu";
    if (fs::exists(folder)) return pictures;
    fs::create_directories(folder);
    constexpr int kW = 410, kH = 730;
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
    for (int i = 0; i < count; ++i) {
        // A picture with some detail in it, different for each photo, so it compresses as a photo
        // of the home does rather than as a flat colour.
        for (size_t p = 0; p < rgba.size(); p += 4) {
            const size_t x = (p / 4) % kW, y = (p / 4) / kW;
            rgba[p] = static_cast<uint8_t>(x * 3 + static_cast<size_t>(i));
            rgba[p + 1] = static_cast<uint8_t>(y + x / 7);
            rgba[p + 2] = static_cast<uint8_t>((x ^ y) + static_cast<size_t>(i) * 5);
            rgba[p + 3] = 255;
        }
        const auto png = engine::encodePng(kW, kH, rgba);
        const fs::path file = folder / ("2024" + std::to_string(100000 + i) + ".png");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        char at[64];
        std::snprintf(at, sizeof at, "2024-01-%02dT%02d:%02d:00+00:00", 1 + i / 1440, i / 60 % 24, i % 60);
        const bool earlier = i < count / 2;
        album::Pet pet = current;
        if (earlier)
            pet = {"Mochi", engine::parseIso8601("2023-12-01T00:00:00Z"), "2023-12-01T00:00:00+00:00"};
        album::writeSidecar(file, {.day = 1 + i / 1440,
                                   .size = std::to_string(5 + i % 7) + ".200000cm",
                                   .takenAt = at,
                                   .pet = pet});
    }
    return pictures;
}

void openAlbum(benchmark::State& state) {
    engine::Log::setEcho(false);
    const int count = static_cast<int>(state.range(0));
    const fs::path pictures = picturesFor(count);
    AppOptions options;
    options.memoryPrefs = true;
    options.networkOff = true;
    options.seed = 3;
    options.clockStart = engine::Instant{std::chrono::sys_days{std::chrono::year{2024} / 5 / 1}};
    options.settingOverrides = {{"device.picturesPath", pictures.string()}};
    std::string error;
    auto app = GameApp::create(options, error);
    if (!app) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::WorldScope running(app->world());
    ScriptRunner runner(*app);
    registerCoreCommands(runner);
    registerSimCommands(runner);
    registerShellCommands(runner);
    registerComfortCommands(runner);
    app->startIn("default");
    std::ostringstream out;
    auto run = [&](const std::string& line) { runner.runLine(line, out); };
    for (int i = 0; i < 400; ++i) app->frame(kFrame);
    for (int i = 0; i < 3; ++i) {
        run("panel-click close");
        for (int f = 0; f < 2; ++f) app->frame(kFrame);
    }
    // The photos are taken of the pet now in the home (and of one before it).
    photoFolder(count, TimeManager::currentPet(app->world()));
    run("press menu");
    for (int f = 0; f < 2; ++f) app->frame(kFrame);
    size_t shown = 0;
    for (auto _ : state) {
        // Each open starts afresh: the pictures read on the last one are not kept for this one.
        state.PauseTiming();
        app->world().perWorld<album::PictureCache>() = album::PictureCache();
        state.ResumeTiming();
        run("press album");
        app->frame(kFrame);
        state.PauseTiming();
        AlbumPanel* panel = app->world().find<AlbumPanel>();
        if (!panel || panel->photos().size() != static_cast<size_t>(count)) {
            state.SkipWithError("the album did not open with every photo");
            break;
        }
        shown = panel->shownPhotos().size();
        run("panel-click close");
        for (int f = 0; f < 2; ++f) app->frame(kFrame);
        state.ResumeTiming();
    }
    state.counters["photos"] = count;
    state.counters["shown"] = static_cast<double>(shown);
    engine::Log::clear();
}

// The floor: the folder listed, every note and the first page's pictures read, nothing checked.
void readFolderPlain(benchmark::State& state) {
    const fs::path folder = photoFolder(static_cast<int>(state.range(0)), {}) / "Tobu";
    size_t bytes = 0;
    for (auto _ : state) {
        int pictures = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const bool note = entry.path().extension() == ".json";
            if (!note && pictures++ >= AlbumPanel::kPerPage) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text(static_cast<size_t>(entry.file_size()), '\0');
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    benchmark::DoNotOptimize(bytes);
}

}  // namespace

BENCHMARK(openAlbum)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(readFolderPlain)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchRoot(), ec);
    return 0;
}
