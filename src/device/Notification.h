#pragma once
// The game's front to the phone's local-notification service.
#include <cstdint>
#include <string>

class Notification {
public:
    // Cancels every notification this app scheduled.
    static void ResetAllLocalNotifications();
    // Schedules `message` (titled with the app's short title) `sec` seconds from now, truncated to
    // whole seconds. `id` is the caller's running number; the service assigns its own ids.
    static void RegisterLocalNotification(int32_t id, double sec, std::string message);
};
