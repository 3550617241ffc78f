// Script commands and dump fields of the comfort features: quiet nights and the settings page.
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "device/QuietHours.h"

void registerComfortCommands(ScriptRunner& r) {
    // The night window reminders keep clear of ("" when off).
    r.addDumpField("quietHours", [](GameApp& app) { return nlohmann::json(QuietHours::inForce(app.world()).text()); });
}
