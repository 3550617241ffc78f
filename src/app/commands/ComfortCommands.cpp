// Dump fields of the comfort features: quiet nights, keyboard play and the settings page.
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "device/QuietHours.h"
#include "engine/PlayerSettings.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/Object.h"

void registerComfortCommands(ScriptRunner& r) {
    namespace ps = engine::player_settings;
    // The night window reminders keep clear of ("" when off).
    r.addDumpField("quietHours", [](GameApp& app) { return nlohmann::json(QuietHours::inForce(app.world()).text()); });
    // The control the keyboard's focus ring is on (its object's name), or null when no ring is shown.
    r.addDumpField("focus", [](GameApp& app) -> nlohmann::json {
        engine::Object* o = engine::ui::shownFocus(app.world());
        return o ? nlohmann::json(o->name()) : nlohmann::json(nullptr);
    });
    // The settings page's values as the game uses them.
    r.addDumpField("playerSettings", [](GameApp& app) {
        const engine::World& w = app.world();
        return nlohmann::json{{"textScale", ps::textScale(w)},
                              {"highContrast", ps::flag(w, ps::kHighContrast, false)},
                              {"reducedMotion", ps::flag(w, ps::kReducedMotion, false)},
                              {"quietHours", QuietHours::inForce(w).text()},
                              {"awayCard", ps::flag(w, ps::kAwayCard, true)}};
    });
}
