// Dump fields of the comfort features: quiet nights, keyboard play (and the controls it reaches)
// and the settings page.
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "device/PhotoAlbum.h"
#include "device/QuietHours.h"
#include "engine/Object.h"
#include "engine/PlayerSettings.h"
#include "engine/World.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/UI.h"
#include "ui/AlbumPanel.h"

void registerComfortCommands(ScriptRunner& r) {
    namespace ps = engine::player_settings;
    // The night window reminders keep clear of ("" when off).
    r.addDumpField("quietHours",
                   [](GameApp& app) { return nlohmann::json(QuietHours::inForce(app.world()).text()); });
    // The control the keyboard's focus ring is on (its object's name), or null when no ring is shown.
    r.addDumpField("focus", [](GameApp& app) -> nlohmann::json {
        engine::Object* o = engine::ui::shownFocus(app.world());
        return o ? nlohmann::json(o->name()) : nlohmann::json(nullptr);
    });
    // Every control a tap could reach now, in reading order: its name, its box on the canvas and on
    // the screen (pixels), and for a text field its text and whether typing goes into it. Tools and
    // the browser tests find where to tap with it.
    r.addDumpField("controls", [](GameApp& app) {
        const engine::World& world = app.world();
        const engine::ui::Viewport game = engine::ui::viewport(world);
        const engine::ui::Viewport overlay = engine::ui::overlayViewport(world);
        nlohmann::json list = nlohmann::json::array();
        for (engine::Object* o : engine::ui::focusTargets(world)) {
            engine::Rect box = o->getComponent<engine::UIRect>()->rect();
            const engine::ui::Viewport& view = engine::ui::inNativeOverlay(*o) ? overlay : game;
            engine::Vec2 at = view.toScreen({box.x, box.y});
            nlohmann::json one{{"name", o->name()},
                               {"rect", {box.x, box.y, box.w, box.h}},
                               {"screen", {at.x, at.y, box.w * view.scale, box.h * view.scale}}};
            if (auto* field = o->getComponent<engine::InputField>()) {
                one["text"] = field->text();
                one["focused"] = field->focused;
            }
            list.push_back(std::move(one));
        }
        return list;
    });
    // The growth album: the pet's milestones, and the open album page (null when closed).
    r.addDumpField("album", [](GameApp& app) {
        nlohmann::json milestones = nlohmann::json::array();
        for (const album::Milestone& m : album::milestones(app.world().prefs())) {
            nlohmann::json one{{"kind", m.kind}, {"day", m.day}, {"at", m.at}};
            if (m.kind == "home") one["level"] = m.level;
            milestones.push_back(one);
        }
        nlohmann::json page = nullptr;
        if (AlbumPanel* panel = app.world().find<AlbumPanel>()) {
            nlohmann::json shown = nlohmann::json::array();
            for (const album::Photo& p : panel->shownPhotos())
                shown.push_back({{"file", p.file.filename().string()},
                                 {"day", p.day ? nlohmann::json(*p.day) : nlohmann::json(nullptr)},
                                 {"size", p.size},
                                 {"takenAt", p.takenAt},
                                 {"pet", p.pet ? nlohmann::json(p.pet->name) : nlohmann::json(nullptr)}});
            size_t earlier = 0;
            for (const album::EarlierPet& pet : panel->sections().earlier) earlier += pet.photos.size();
            page = {{"photos", panel->photos().size()},
                    {"page", panel->page()},
                    {"pages", panel->pages()},
                    {"shown", shown},
                    {"timeline", panel->showingTimeline()},
                    {"full",
                     panel->fullIndex() >= 0 ? nlohmann::json(panel->fullIndex()) : nlohmann::json(nullptr)},
                    {"section", panel->section() == AlbumPanel::Section::Current ? "current" : "earlier"},
                    {"current", panel->sections().current.size()},
                    {"earlier", earlier},
                    {"heading", panel->heading.get() ? panel->heading->text : std::string()}};
        }
        return nlohmann::json{{"milestones", milestones}, {"page", page}};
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
