#include "platform/LocalNotifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/StandIns.h"
#ifdef __EMSCRIPTEN__
#include "platform/WebPage.h"
#endif

extern char** environ;

namespace platform {

namespace fs = std::filesystem;
using std::chrono::microseconds;

namespace {

engine::Instant now() {
    return engine::World::running("the local notifications' clock").clock().now();
}

// The tick count is taken as microseconds without a conversion, so the file format relies on
// engine::Instant ticking in microseconds.
int64_t micros(engine::Instant t) {
    return t.time_since_epoch().count();
}
engine::Instant fromMicros(int64_t v) {
    return engine::Instant(microseconds(v));
}

// Searches PATH from left to right and returns the first executable match. Empty entries are
// skipped: "/usr/bin::/bin" tries /usr/bin, then /bin.
[[maybe_unused]] std::optional<fs::path> onPath(const std::string& program) {  // not in a browser
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string all(path);
    size_t start = 0;
    // The comparison includes the end because a trailing colon leaves start equal to the size;
    // substr then gives an empty string, which is skipped.
    while (start <= all.size()) {
        size_t colon = all.find(':', start);
        std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty()) {
            fs::path candidate = fs::path(dir) / program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

}  // namespace

LocalNotifications::LocalNotifications(fs::path file, bool desktop)
    : file_(std::move(file)), desktop_(desktop) {
    load();
}

LocalNotifications* LocalNotifications::current() {
    StandIns* standIns = StandIns::current();
    return standIns ? &standIns->notifications() : nullptr;
}

void LocalNotifications::schedule(const std::string& title, const std::string& body, int64_t delaySeconds) {
    PendingNotification n;
    n.title = title;
    n.body = body;
    n.delaySeconds = delaySeconds;
    n.scheduledAt = now();
    n.due = n.scheduledAt + std::chrono::seconds(delaySeconds);
    pending_.push_back(std::move(n));
    unsaved_ = true;
}

bool LocalNotifications::flush() {
    return !unsaved_ || save();
}

LocalNotifications::~LocalNotifications() {
    flush();
    reapChildren();
}

// Finished notify-send runs are collected so none is left behind as a zombie; only our own
// children are waited for.
void LocalNotifications::reapChildren() {
    std::erase_if(children_, [](int pid) {
        int status = 0;
        // waitpid gives 0 while the child still runs, which keeps the pid. The pid itself means it
        // was collected and -1 means it cannot be waited for; both drop the entry.
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void LocalNotifications::cancelAll() {
    if (pending_.empty()) return;
    pending_.clear();
    save();
}

void LocalNotifications::frame(engine::World& world) {
    reapChildren();
    flush();
    if (!world.applicationPaused() || pending_.empty()) return;
    engine::Instant t = world.clock().now();
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= t) {
            show(*it);
            delivered_.push_back(*it);
            it = pending_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) save();
}

void LocalNotifications::show(const PendingNotification& n) {
    engine::Log::debug("notification: " + n.title + " — " + n.body);
    if (!desktop_) return;
#ifdef __EMSCRIPTEN__
    // In the browser: the Notifications API, when the player has allowed it.
    platform::web::showNotification(n.title, n.body);
#else
    // Without a desktop session there is no one to show it to (headless runs, servers).
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, and either display system is enough.
    if ((!display || !*display) && (!wayland || !*wayland)) return;
    auto program = onPath("notify-send");
    if (!program) return;
    // An argument vector, never a shell: the texts go to the program exactly as they are.
    std::string appName = "--app-name=Hoglet";
    // The "--" ends the options, so a title that starts with a dash is still read as text. The
    // null entry ends the vector, as posix_spawn requires.
    std::vector<char*> argv = {const_cast<char*>("notify-send"),  appName.data(),
                               const_cast<char*>("--"),           const_cast<char*>(n.title.c_str()),
                               const_cast<char*>(n.body.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error code directly, and pid is meaningful only when that code is 0.
    int rc = ::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        engine::Log::warning("notification: cannot run notify-send (error " + std::to_string(rc) + ")");
    else
        children_.push_back(pid);
#endif
}

void LocalNotifications::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_);
    nlohmann::json j = engine::parseJson(std::string(std::istreambuf_iterator<char>(in), {}));
    if (j.is_discarded() || !j.is_object() || !j.contains("notifications") ||
        !j["notifications"].is_array()) {
        // Keep the unreadable file aside for a look later instead of overwriting it.
        fs::path aside = file_;
        aside += ".bad";
        fs::rename(file_, aside, ec);
        engine::Log::warning("notifications: " + file_.string() + " is unreadable; kept as " +
                             aside.string());
        return;
    }
    for (const auto& item : j["notifications"]) {
        if (!item.is_object()) continue;
        PendingNotification n;
        n.title = item.value("title", "");
        n.body = item.value("body", "");
        // The file is ours, but a damaged one must not give a number the arithmetic cannot hold: an
        // entry whose numbers are not whole, a delay beyond a century or a moment beyond about 3000
        // years from 1970, is dropped.
        auto whole = [&](const char* key) { return engine::wholeNumber(item.value(key, nlohmann::json())); };
        constexpr int64_t kCentury = int64_t{100} * 366 * 86400;
        constexpr int64_t kMomentMicros = int64_t{100000000000000000};  // 1e17 us, about 3170 years
        const auto delay = whole("delaySeconds");
        const auto scheduled = whole("scheduledAtMicros");
        const auto due = item.contains("dueMicros") ? whole("dueMicros") : std::optional<int64_t>(0);
        auto moment = [&](int64_t micros) { return micros > -kMomentMicros && micros < kMomentMicros; };
        if (!delay || !scheduled || !due || *delay < 0 || *delay > kCentury || !moment(*scheduled) ||
            !moment(*due)) {
            engine::Log::warning("notifications: a damaged entry in " + file_.string() + " is dropped");
            continue;
        }
        n.delaySeconds = *delay;
        n.scheduledAt = fromMicros(*scheduled);
        n.due = item.contains("dueMicros") ? fromMicros(*due)
                                           : n.scheduledAt + std::chrono::seconds(n.delaySeconds);
        pending_.push_back(std::move(n));
    }
}

bool LocalNotifications::save() {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : pending_)
        list.push_back({{"title", n.title},
                        {"body", n.body},
                        {"delaySeconds", n.delaySeconds},
                        {"scheduledAtMicros", micros(n.scheduledAt)},
                        {"dueMicros", micros(n.due)}});
    nlohmann::json j = {{"notifications", list}};
    // Replaced whole, so a crash or a full disk never leaves half a list.
    std::string error;
    // Tried once per change: a list that cannot be written is told once, not every frame.
    unsaved_ = false;
    if (engine::writeFileAtomically(file_, j.dump(1) + "\n", error)) return true;
    engine::Log::error("notifications: the list was not saved: " + error);
    return false;
}

}  // namespace platform
