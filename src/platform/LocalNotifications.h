#pragma once
// The desktop's stand-in for the phone's local-notification service: schedule (title, body, delay
// in whole seconds) and cancel all. Pending notifications are kept in <data folder>/notifications.json
// with their due instant, so they outlive the process as they would on a phone. While the game is
// in the background, due ones are shown through the desktop's notification service (notify-send)
// when it is available, otherwise only logged.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Clock.h"

namespace engine {
class World;
}

namespace platform {

struct PendingNotification {
    std::string title;
    std::string body;
    int64_t delaySeconds = 0;  // as scheduled
    engine::Instant scheduledAt;
    engine::Instant due;
};

class LocalNotifications {
public:
    // `desktop` false keeps due notifications in the log only (tests, headless runs).
    LocalNotifications(std::filesystem::path file, bool desktop);
    ~LocalNotifications();

    // The service of the running game (through StandIns::current()); null when its world has no stand-ins.
    static LocalNotifications* current();

    // Due `delaySeconds` from the current world's clock (the system clock without a world).
    void schedule(const std::string& title, const std::string& body, int64_t delaySeconds);
    void cancelAll();
    // Writes the list when it changed since it was last written. Scheduling only notes the change:
    // a pause schedules every reminder of the game at once (dozens), and the list is written once,
    // by the pause's flush (GameApp::flush), the next frame or the service's end.
    bool flush();
    const std::vector<PendingNotification>& pending() const { return pending_; }
    // Notifications delivered so far in this run (the desktop showed or the log received them).
    const std::vector<PendingNotification>& delivered() const { return delivered_; }

    // Per frame: while the app is in the background, delivers the due notifications.
    void frame(engine::World& world);

    const std::filesystem::path& file() const { return file_; }

private:
    void reapChildren();
    void load();
    bool save();
    void show(const PendingNotification& notification);

    std::filesystem::path file_;
    bool desktop_;
    std::vector<PendingNotification> pending_;
    std::vector<PendingNotification> delivered_;
    std::vector<int> children_;  // notify-send runs not yet collected
    bool unsaved_ = false;       // scheduled since the list was last written
};

}  // namespace platform
