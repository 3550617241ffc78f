#include "device/ScreenShot.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#ifdef __EMSCRIPTEN__
#include "platform/WebPage.h"
#endif

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
               std::string& error) {
    // Written beside the photo and renamed over it: a failed write never leaves half a picture.
    std::filesystem::path temp = path;
    // Appending to the whole name keeps the temporary file in the same folder, so the rename stays
    // within one file system.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot open " + temp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the stream's buffer, so a full disk may show only here; the state is
        // therefore tested after the close, not after write.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is built before the cleanup because remove reuses and overwrites ec.
        error = "cannot replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
}  // namespace

ScreenShot* ScreenShot::Instance() {
    return &engine::World::running("ScreenShot::Instance()")
                .singletonOnItsOwnObject<ScreenShot>("ScreenShot");
}

std::string ScreenShot::fileNameFor(const engine::Clock& clock, engine::Instant at) {
    using namespace std::chrono;
    // The offset in force at that instant is added to the UTC time, so the calendar split below
    // yields local fields although the type still says system time.
    auto local = sys_seconds(floor<seconds>(at).time_since_epoch()) + seconds(clock.utcOffsetSeconds(at));
    auto day = floor<days>(local);
    year_month_day date{day};
    hh_mm_ss<seconds> time{local - day};
    return std::to_string(static_cast<int>(date.year())) +
           std::to_string(static_cast<unsigned>(date.month())) +
           std::to_string(static_cast<unsigned>(date.day())) + std::to_string(time.hours().count()) +
           std::to_string(time.minutes().count()) + std::to_string(time.seconds().count()) + fileNameNormal;
}

std::filesystem::path ScreenShot::folder() const {
    // On a phone the folder sits at the root of shared storage, found by cutting the app's data path
    // before "/Android". A desktop data path has no "/Android" part: photos go to the user's
    // pictures folder instead.
    std::filesystem::path dir = world().device().picturesPath();
    // The folder name starts with a slash, so it is appended as text; joining with the / operator
    // would treat it as an absolute path and discard the pictures path.
    dir += kFolderName;
    return dir;
}

void ScreenShot::Take(std::function<void(const std::string&)> callback) {
    startRoutine(capture(std::move(callback)));
}

engine::Routine ScreenShot::capture(std::function<void(const std::string&)> callback) {
    auto finish = [&callback](const std::string& path) {
        if (callback) callback(path);
    };
#ifdef __EMSCRIPTEN__
    // The page loads the kept photos while the game starts; a photo written before that ends would
    // be lost when they arrive.
    if (!platform::web::photosLoaded()) co_await engine::until([] { return platform::web::photosLoaded(); });
#endif
    std::filesystem::path dir = folder();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        engine::Log::error("photo folder " + dir.string() + " cannot be created: " + ec.message());
        co_await engine::endOfFrame();
        finish("");
        co_return;
    }
    std::filesystem::path file = dir / fileNameFor(world().clock(), world().clock().now());

    co_await engine::endOfFrame();
    // The game's frame alone: the bars beside it and the banner's strip under it are not the home.
    auto png = world().screen().capturePng(engine::ui::gamePixels(world()));
    std::string error;
    if (!png || png->empty()) {
        engine::Log::error("photo not saved: the screen could not be captured");
        finish("");
        co_return;
    }
    if (!writeFile(file, *png, error)) {
        engine::Log::error("photo not saved: " + error);
        finish("");
        co_return;
    }
#ifdef __EMSCRIPTEN__
    // A browser has no pictures folder the player sees: the photo stays in the page's storage for the
    // album, and the player gets it from the share sheet (a phone) or as a download.
    platform::web::offerPhoto(file, file.filename().string());
#endif
    co_await engine::seconds(1);

    engine::NativeBridge& bridge = world().bridge();
    if (bridge.hasActivity()) {
        bridge.callActivity("sendBroadcast", {std::string(kScanAction), "file://" + file.string()});
    }
    finish(file.string());
#ifdef __EMSCRIPTEN__
    // The photo and the note the completion wrote beside it, into IndexedDB.
    platform::web::keepPhotos();
#endif
}
