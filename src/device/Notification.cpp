#include "device/Notification.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/CheckedCast.h"
#include "engine/Log.h"

#include "platform/LocalNotifications.h"
#include "text/StringMasterManager.h"

void Notification::ResetAllLocalNotifications() {
    if (platform::LocalNotifications* service = platform::LocalNotifications::current()) service->cancelAll();
}

void Notification::RegisterLocalNotification(int32_t /*id*/, double sec, std::string message) {
    platform::LocalNotifications* service = platform::LocalNotifications::current();
    if (!service) return;
    // Whole seconds, truncated toward zero; a time that is not a number or lies beyond a century is
    // no time the service could keep (and no sum of the game's gives one).
    constexpr double kMaxSeconds = 100.0 * 366 * 86400;
    const std::optional<int64_t> whole =
        std::abs(sec) < kMaxSeconds ? engine::truncatedTo<int64_t>(sec) : std::nullopt;
    if (!whole) {
        engine::Log::warning("notifications: not scheduled, due in " + std::to_string(sec) +
                             " seconds: " + message);
        return;
    }
    std::string title;
    if (StringMasterManager* strings = StringMasterManager::Instance())
        title = strings->Get("APP_TITLE_SHORT");
    service->schedule(title, message, *whole);
}
