// The script mode's core commands: time, pause, the preference store, the log, the dump, panels.
#include <chrono>
#include <cmath>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/CheckedCast.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"

namespace {

// Registers the script mode's core commands and dump fields on a runner as small functions that
// receive the running game. Commands either step the game in fixed frames, change state such as
// the clock, pause flag or preferences, or work the topmost panel. They report bad input by
// throwing ScriptError and return a JSON value only when there is something to answer. Dump fields
// read the same world and preference store. The panel commands run one frame after acting, while
// skip, pause and prefs-set run none, so a script steps frames itself after those.
constexpr double kFrame = 1.0 / 60.0;
// The most frames one command runs (about 46 hours of game time), and the furthest one skip moves
// the wall clock (100 years): beyond them a script line would keep the game busy for days or
// overflow the clock.
constexpr int64_t kMaxFrames = 10'000'000;
// That is 3,155,760,000 seconds. In microseconds it is about 3.2e15, well inside a 64-bit count.
constexpr double kMaxSkipSeconds = 100 * 365.25 * 86400;

// Quitting is tested before each frame, so a quit raised in one frame stops the run before the
// next, and a count of 0 runs nothing. The command still succeeds when it is cut short this way.
void runFrames(GameApp& app, int64_t n) {
    for (int64_t i = 0; i < n && !app.quitRequested(); ++i) app.frame(kFrame);
}

// Keeps the stored type visible in the JSON: the integer 5 comes out as 5, the text 5 as "5".
nlohmann::json prefValue(const engine::PrefValue& v) {
    if (std::holds_alternative<int32_t>(v)) return std::get<int32_t>(v);
    return std::get<std::string>(v);
}

// The topmost open panel: the last one in drawing order.
engine::Object* topmostPanel(engine::World& world) {
    // The loop does not stop at the first match: each later panel replaces the earlier one,
    // leaving the one drawn last. The result is null only when no object carries a PanelMarker, so
    // callers may read that component from a non-null result.
    engine::Object* top = nullptr;
    for (auto* o : engine::ui::drawOrder(world))
        if (o->getComponent<engine::PanelMarker>()) top = o;
    if (!top) {
        // Panels without a rectangle of their own (rare) still count, in creation order.
        for (auto* m : world.findAll<engine::PanelMarker>()) top = &m->object();
    }
    return top;
}

}  // namespace

void registerCoreCommands(ScriptRunner& r) {
    r.addCommand("frames", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        runFrames(app, c.integer(0, "frame count", 0, kMaxFrames));
        return std::nullopt;
    });
    r.addCommand("advance", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        double s = c.number(0, "seconds", 0, static_cast<double>(kMaxFrames) / 60.0);
        runFrames(app, engine::roundedTo<int64_t>(s * 60.0));
        return std::nullopt;
    });
    r.addCommand("skip", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        double s = c.number(0, "seconds", -kMaxSkipSeconds, kMaxSkipSeconds);
        if (!app.manualClock()) throw ScriptError("skip: needs a manual clock (start with --clock)");
        // A moment outside years 1..9999 has no binary date: stored, it would spoil the save.
        using namespace std::chrono;
        const auto to = app.manualClock()->now() + engine::microsecondsFrom(s);
        const year y = year_month_day(floor<days>(to)).year();
        if (y < year{1} || y > year{9999})
            throw ScriptError("skip: the clock would leave the years 1 to 9999");
        app.manualClock()->advance(s);
        return std::nullopt;
    });
    r.addCommand("pause", [](GameApp& app, const ScriptCall&) -> std::optional<nlohmann::json> {
        app.setPaused(true);
        return std::nullopt;
    });
    r.addCommand("resume", [](GameApp& app, const ScriptCall&) -> std::optional<nlohmann::json> {
        app.setPaused(false);
        return std::nullopt;
    });
    r.addCommand("prefs-set", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        const std::string& key = c.arg(0, "key");
        const std::string& type = c.arg(1, "type (int or text)");
        if (type == "int") {
            int64_t v = c.integer(2, "integer value");
            if (v < INT32_MIN || v > INT32_MAX) throw ScriptError("prefs-set: value out of the 32-bit range");
            app.prefs().setInt(key, static_cast<int32_t>(v));
        } else if (type == "text") {
            // The text is everything after the type, as written (it may hold blanks).
            size_t at = c.rest.find(type, c.rest.find(key) + key.size());
            std::string value = at == std::string::npos ? "" : c.rest.substr(at + type.size());
            if (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
            app.prefs().setString(key, value);
        } else {
            throw ScriptError("prefs-set: type must be int or text, got '" + type + "'");
        }
        return std::nullopt;
    });
    r.addCommand("prefs-get", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        const std::string& key = c.arg(0, "key");
        for (auto& [k, v] : app.prefs().entries()) {
            if (k != key) continue;
            return nlohmann::json{{"key", key},
                                  {"type", std::holds_alternative<int32_t>(v) ? "int" : "text"},
                                  {"value", prefValue(v)}};
        }
        return nlohmann::json{{"key", key}, {"type", "absent"}, {"value", nullptr}};
    });
    r.addCommand("log", [](GameApp&, const ScriptCall&) -> std::optional<nlohmann::json> {
        nlohmann::json lines = nlohmann::json::array();
        for (auto& l : engine::Log::take())
            lines.push_back({{"level", engine::logLevelName(l.level)}, {"text", l.text}});
        return nlohmann::json{{"log", lines}};
    });
    r.addCommand("dump",
                 [&r](GameApp&, const ScriptCall&) -> std::optional<nlohmann::json> { return r.dump(); });
    r.addCommand("quit", [&r](GameApp& app, const ScriptCall&) -> std::optional<nlohmann::json> {
        if (!app.flush()) throw ScriptError("quit: the preference store could not be written");
        r.requestQuit();
        return std::nullopt;
    });
    r.addCommand("panel-click", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        const std::string& name = c.arg(0, "button name");
        engine::Object* panel = topmostPanel(app.world());
        if (!panel) throw ScriptError("panel-click: no panel is open");
        engine::Object* target = panel->name() == name ? panel : panel->findDescendant(name);
        engine::Button* button = target ? target->getComponent<engine::Button>() : nullptr;
        if (!button || !target->activeInHierarchy())
            throw ScriptError("panel-click: panel '" + panel->getComponent<engine::PanelMarker>()->panelName +
                              "' has no button named '" + name + "'");
        if (!button->interactable)
            throw ScriptError("panel-click: button '" + name + "' is not interactable");
        button->click();
        app.frame(kFrame);
        return std::nullopt;
    });
    // click NAME: a tap on the button NAME where a tap could reach it now (on the main screen or
    // a panel), as the player's finger would press it: its click sound, then its action.
    r.addCommand("click", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        const std::string& name = c.arg(0, "button name");
        engine::Button* button = nullptr;
        for (engine::Object* o : engine::ui::focusTargets(app.world()))
            if (!button && o->name() == name) button = o->getComponent<engine::Button>();
        if (!button) throw ScriptError("click: no button named '" + name + "' can be reached by a tap now");
        button->click();
        app.frame(kFrame);
        return std::nullopt;
    });
    r.addCommand("input", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        engine::Object* panel = topmostPanel(app.world());
        if (!panel) throw ScriptError("input: no panel is open");
        auto fields = panel->getComponentsInChildren<engine::InputField>();
        if (fields.empty()) throw ScriptError("input: the open panel has no input field");
        // "\n" in the script stands for a typed line break.
        std::string text;
        for (size_t i = 0; i < c.rest.size(); ++i) {
            if (c.rest[i] == '\\' && i + 1 < c.rest.size() && c.rest[i + 1] == 'n') {
                text.push_back('\n');
                ++i;
            } else {
                text.push_back(c.rest[i]);
            }
        }
        fields.front()->setText(text);
        app.frame(kFrame);
        return std::nullopt;
    });

    r.addDumpField("clock", [](GameApp& app) {
        return engine::formatLocalIso8601(app.world().clock(), app.world().clock().now());
    });
    r.addDumpField("scenes", [](GameApp& app) {
        nlohmann::json names = nlohmann::json::array();
        for (auto& s : app.world().loadedScenes()) names.push_back(s.name);
        return names;
    });
    r.addDumpField("prefs", [](GameApp& app) {
        nlohmann::json out = nlohmann::json::object();
        for (auto& [k, v] : app.prefs().entries()) out[k] = prefValue(v);
        return out;
    });
    // True while the saved pet could not be read: the home waits for it, empty.
    r.addDumpField("saveWaiting",
                   [](GameApp& app) -> nlohmann::json { return app.prefs().savedStateUnread(); });
    r.addDumpField("panels", [](GameApp& app) {
        nlohmann::json names = nlohmann::json::array();
        for (auto* o : engine::ui::drawOrder(app.world()))
            if (auto* m = o->getComponent<engine::PanelMarker>()) names.push_back(m->panelName);
        return names;
    });
}
