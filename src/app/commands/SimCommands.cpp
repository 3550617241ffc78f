// The living pet's script commands (press, tap) and dump fields (state, texts, pet, settings, dialog,
// the home button and the menu's setting labels).
#include <cmath>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "audio/AudioManager.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/Farewell.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/HomeLook.h"
#include "sim/PetLook.h"
#include "sim/Player.h"
#include "sim/WaterManager.h"
#include "text/StringMasterManager.h"
#include "ui/ButtonManager.h"

namespace {

// Lets a script play the pet's main scene and read back what it shows. The press and tap commands
// call the scene's components directly and run no frame themselves, so a script steps frames
// afterwards where a result needs them. The dump fields look their component up in the world at
// each dump and keep no pointer between dumps. While the scene is down, commands fail with
// ScriptError but most fields give null, so a dump can be taken at any moment.
template <class T>
T* required(GameApp& app, const char* command) {
    // Turns a missing component into an error that starts with the command's name, so callers can
    // use the result without a null test.
    T* t = app.world().find<T>();
    if (!t) throw ScriptError(std::string(command) + ": the main scene is not running");
    return t;
}

// An empty handle gives null, which keeps a missing label apart from one whose text is empty.
nlohmann::json labelText(const engine::Handle<engine::Text>& text) {
    if (auto* t = text.get()) return t->text;
    return nullptr;
}

}  // namespace

void registerSimCommands(ScriptRunner& r) {
    r.addCommand("press", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        const std::string& name = c.arg(0, "button name");
        required<ButtonManager>(app, "press")->OnButtonInput(name);
        return std::nullopt;
    });
    r.addCommand("tap", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        // Far beyond the screen, but within what a float holds.
        double x = c.number(0, "world x", -1e6, 1e6);
        double y = c.number(1, "world y", -1e6, 1e6);
        Player* player = app.world().find<Player>();
        if (!player) {
            // Once the pet has died for good it is hidden with the whole screen until the dialog closes.
            if (app.world().find<AppManager>()) throw ScriptError("tap: the pet is not on screen");
            throw ScriptError("tap: the main scene is not running");
        }
        engine::Camera* camera = engine::Camera::main(app.world());
        if (!camera) throw ScriptError("tap: no main camera");
        engine::Vec2 screen = camera->worldToScreen({static_cast<float>(x), static_cast<float>(y), 0});
        engine::Input& input = app.input();
        input.pointerDown(screen);
        input.pointerUp(screen);
        player->OnUserTap();
        // The tap has been delivered; the frame's event system must not deliver it a second time.
        input.endFrame();
        return std::nullopt;
    });

    r.addDumpField("state", [](GameApp& app) -> nlohmann::json {
        if (auto* a = app.world().find<AppManager>()) return stateName(a->state());
        return nullptr;
    });
    r.addDumpField("hunger", [](GameApp& app) -> nlohmann::json {
        if (auto* f = app.world().find<FoodManager>()) return labelText(f->foodText);
        return nullptr;
    });
    r.addDumpField("water", [](GameApp& app) -> nlohmann::json {
        if (auto* w = app.world().find<WaterManager>()) return labelText(w->waterText);
        return nullptr;
    });
    r.addDumpField("day", [](GameApp& app) -> nlohmann::json {
        if (auto* g = app.world().find<GrowManager>()) return labelText(g->dayText);
        return nullptr;
    });
    r.addDumpField("size", [](GameApp& app) -> nlohmann::json {
        if (auto* g = app.world().find<GrowManager>()) return labelText(g->sizeText);
        return nullptr;
    });
    r.addDumpField("name", [](GameApp& app) -> nlohmann::json {
        if (auto* p = app.world().find<Player>()) return labelText(p->nameText);
        return nullptr;
    });
    r.addDumpField("scale", [](GameApp& app) -> nlohmann::json {
        if (auto* p = app.world().find<Player>()) {
            engine::Vec3 s = p->transform().localScale;
            return nlohmann::json::array({s.x, s.y, s.z});
        }
        return nullptr;
    });
    r.addDumpField("anim", [](GameApp& app) -> nlohmann::json {
        if (auto* p = app.world().find<Player>()) return p->currentAnimName;
        return nullptr;
    });
    r.addDumpField("pellets", [](GameApp& app) -> nlohmann::json {
        if (auto* f = app.world().find<FoodManager>()) return f->GetFoodObjList().size();
        return nullptr;
    });
    r.addDumpField("dirt", [](GameApp& app) -> nlohmann::json {
        if (auto* w = app.world().find<WaterManager>()) return w->dirtCount();
        return nullptr;
    });
    // How the home and the pet are drawn: the home's picture, inner area and key props, how many
    // canvas units a world unit takes there, its living pieces' boxes, their frame rate and how often
    // they have moved on, the murk's opacity, the top of the button row; the pet's hunger look, its drawn
    // scale, outline and body (canvas units, x y w h).
    r.addDumpField("look", [](GameApp& app) -> nlohmann::json {
        nlohmann::json out = nlohmann::json::object();
        auto tenth = [](float v) { return std::round(static_cast<double>(v) * 10) / 10; };
        auto rect = [&](const engine::Rect& b) {
            return nlohmann::json{tenth(b.x), tenth(b.y), tenth(b.w), tenth(b.h)};
        };
        if (auto* h = app.world().find<HomeLook>()) {
            const HomeLook::Home& home = h->current();
            out["home"] = home.name;
            out["inner"] = {home.inner.x, home.inner.y, home.inner.w, home.inner.h};
            out["murk"] = std::round(static_cast<double>(h->murkAlpha()) * 1000) / 1000;
            out["unit"] = tenth(home.unit);
            nlohmann::json props = nlohmann::json::array();
            for (const auto& p : home.props) props.push_back({{"name", p.name}, {"box", rect(p.box)}});
            out["props"] = props;
            nlohmann::json life = nlohmann::json::array();
            for (const auto& p : home.life) life.push_back({{"name", p.name}, {"box", rect(p.box)}});
            out["life"] = life;
            out["lifeFps"] = tenth(h->lifeFps());
            out["lifeTicks"] = h->lifeTicks();
        }
        if (auto* a = app.world().find<AppManager>())
            if (auto* row = a->buttons.get())
                if (auto* ui = row->getComponent<engine::UIRect>()) out["buttonsTop"] = tenth(ui->rect().y);
        if (auto* p = app.world().find<PetLook>()) {
            out["mood"] = p->mood().empty() ? "content" : p->mood();
            out["drawnScale"] = std::round(static_cast<double>(p->drawn()) * 1000) / 1000;
            out["petRect"] = rect(p->outlineOnCanvas());
            out["petBody"] = rect(p->bodyOnCanvas());
        }
        return out;
    });
    r.addDumpField("lang", [](GameApp& app) -> nlohmann::json {
        auto* strings = app.world().find<StringMasterManager>();
        if (!strings) return nullptr;
        return strings->GetCurrentLangName();
    });
    r.addDumpField("bgm", [](GameApp& app) -> nlohmann::json {
        auto* audio = app.world().find<AudioManager>();
        std::string name = audio ? audio->currentBgmName() : std::string();
        if (name.empty()) return nullptr;
        return name;
    });
    r.addDumpField("dialog", [](GameApp&) -> nlohmann::json {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        if (!panel || !panel->object().activeInHierarchy() || !panel->isEnable()) return nullptr;
        return {{"title", panel->title ? panel->title->text : std::string()},
                {"msg", panel->msg ? panel->msg->text : std::string()},
                {"question", panel->isQuestion()}};
    });
    // The dialogs waiting their turn behind the one on screen, first to come first.
    r.addDumpField("dialogQueue", [](GameApp&) -> nlohmann::json {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        nlohmann::json out = nlohmann::json::array();
        if (!panel) return out;
        for (const DialogConfig& d : panel->waiting())
            out.push_back({{"title", d.title}, {"msg", d.msg}, {"question", d.question}});
        return out;
    });
    // The farewell to a leaving pet: null while none plays, else its phase ("quiet" under the
    // goodbye, "pause", "card", "leaving") and the card's texts once it shows.
    r.addDumpField("farewell", [](GameApp& app) -> nlohmann::json {
        auto* f = app.world().find<Farewell>();
        if (!f || f->phase() == Farewell::Phase::Off) return nullptr;
        engine::Object* card = f->card.get();
        bool shown = card && card->activeInHierarchy();
        return {{"phase", Farewell::phaseName(f->phase())},
                {"card", shown},
                {"title", shown ? labelText(f->title) : nlohmann::json(nullptr)},
                {"days", shown ? labelText(f->days) : nlohmann::json(nullptr)},
                {"body", shown ? labelText(f->body) : nlohmann::json(nullptr)}};
    });
    r.addDumpField("buttons", [](GameApp& app) -> nlohmann::json {
        auto* g = app.world().find<GrowManager>();
        if (!g) return nullptr;
        auto* pool = g->poolChangeButton.get();
        nlohmann::json out = {{"pool", pool != nullptr && pool->activeSelf()}};
        // The menu's two buttons whose labels follow the settings.
        if (auto* b = app.world().find<ButtonManager>()) {
            out["bgm"] = labelText(b->bgmConfigButtonText);
            out["lang"] = labelText(b->langConfigButtonText);
        }
        return out;
    });
}
