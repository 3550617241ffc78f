/*
 * Hands reminders to the platform's current notification service and drops them when there is
 * none.
 */
#include "device/Notification.h"

#include <cmath>

#include "platform/LocalNotifications.h"
#include "text/StringMasterManager.h"

void Notification::ResetAllLocalNotifications() {
    if (platform::LocalNotifications* service = platform::LocalNotifications::current()) service->cancelAll();
}

void Notification::RegisterLocalNotification(int32_t /*id*/, double sec, std::string message) {
    platform::LocalNotifications* service = platform::LocalNotifications::current();
    // NaN and infinity must stop here, because converting them to int64_t below would be
    // undefined; the title simply stays empty without a StringMasterManager.
    if (!service || !std::isfinite(sec)) return;
    std::string title;
    if (StringMasterManager* strings = StringMasterManager::Instance())
        title = strings->Get("APP_TITLE_SHORT");
    service->schedule(title, message, static_cast<int64_t>(std::trunc(sec)));
}
