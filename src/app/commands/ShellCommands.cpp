// The script mode's commands and dump fields of the publisher shell and the phone-side stand-ins:
// the back and sound keys, closing a full-screen ad, and what the SDK was asked and showed.
#include <algorithm>
#include <cctype>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "platform/StandIns.h"
#include "shell/HomePanel.h"
#include "ui/PhotoOffer.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

platform::StandIns& standIns(GameApp& app) {
    platform::StandIns* s = app.standIns();
    if (!s) throw ScriptError("the phone-side stand-ins are not running");
    return *s;
}

// The main screen's debug button, when the main scene is up.
engine::Button* debugButton(GameApp& app) {
    HomePanel* home = app.world().find<HomePanel>();
    return home ? home->b_Debug.get() : nullptr;
}

}  // namespace

namespace {
// The keys of keyboard play, by the names the script uses.
constexpr const char* kKeyboardPlayKeys =
    "tab, shift+tab, up, down, left, right, enter, space, f, w, p, h, v, m";
std::optional<engine::Key> keyboardPlayKey(const std::string& name) {
    using engine::Key;
    static const std::pair<const char*, Key> keys[] = {{"tab", Key::Tab},     {"shift+tab", Key::BackTab},
                                                       {"up", Key::Up},       {"down", Key::Down},
                                                       {"left", Key::Left},   {"right", Key::Right},
                                                       {"enter", Key::Enter}, {"space", Key::Space},
                                                       {"f", Key::F},         {"w", Key::W},
                                                       {"p", Key::P},         {"h", Key::H},
                                                       {"v", Key::V},         {"m", Key::M}};
    for (auto [n, k] : keys)
        if (name == n) return k;
    return std::nullopt;
}
}  // namespace

void registerShellCommands(ScriptRunner& r) {
    // key NAME: the key is released in the next frame, which runs.
    r.addCommand("key", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        std::string name = c.arg(0, "key name (escape, b, n)");
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        engine::Key key;
        if (name == "escape" || name == "back")
            key = engine::Key::Escape;
        else if (name == "b")
            key = engine::Key::B;
        else if (name == "n")
            key = engine::Key::N;
        else if (auto other = keyboardPlayKey(name))
            key = *other;
        else
            throw ScriptError("key: unknown key '" + c.args[0] + "' (escape, b, n, " + kKeyboardPlayKeys +
                              ")");
        app.input().keyUp(key);
        app.frame(kFrame);
        return std::nullopt;
    });
    // debug-button: a tap on the main screen's debug button (shown only with the debug menu).
    r.addCommand("debug-button", [](GameApp& app, const ScriptCall&) -> std::optional<nlohmann::json> {
        engine::Button* button = debugButton(app);
        if (!button) throw ScriptError("debug-button: the main screen is not up");
        if (!button->object().activeInHierarchy())
            throw ScriptError("debug-button: the debug button is hidden (the debug menu is off)");
        button->click();
        app.frame(kFrame);
        return std::nullopt;
    });
    r.addCommand("ad-close", [](GameApp& app, const ScriptCall&) -> std::optional<nlohmann::json> {
        if (!standIns(app).sdk().closeShownAd()) throw ScriptError("ad-close: no full-screen ad is shown");
        app.frame(kFrame);
        return std::nullopt;
    });

    r.addDumpField("ad", [](GameApp& app) -> nlohmann::json {
        auto shown = standIns(app).sdk().shownAd();
        return shown ? nlohmann::json(*shown) : nlohmann::json(nullptr);
    });
    // The gift box after a photo while it is offered: its placement, its texts and whether it is on
    // screen now (it is not while the interface is hidden); null when nothing is offered.
    r.addDumpField("offer", [](GameApp& app) -> nlohmann::json {
        PhotoOffer* offer = app.world().find<PhotoOffer>();
        if (!offer || !offer->offered()) return nullptr;
        return {{"placement", DAVAVUD::adNameText(PhotoOffer::PLACEMENT)},
                {"title", offer->titleText()},
                {"body", offer->bodyText()},
                {"shown", offer->shown()}};
    });
    // The full-screen ads that went up since the previous dump: placement, when (real seconds since
    // the game started) and whether it was a rewarded video.
    r.addDumpField("adsShown", [](GameApp& app) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& ad : standIns(app).sdk().takeShownAds())
            list.push_back({{"placement", ad.placement}, {"at", ad.at}, {"rewarded", ad.rewarded}});
        return list;
    });
    // The SDK's own views on screen: the banner, and the native-ad and promotion cards by position
    // name with their canvas rectangles [x, y, w, h].
    r.addDumpField("banner", [](GameApp& app) { return nlohmann::json(standIns(app).sdk().bannerShown()); });
    r.addDumpField("cards", [](GameApp& app) {
        nlohmann::json cards = nlohmann::json::object();
        for (const auto& [name, rect] : standIns(app).sdk().cards())
            cards[name] = {rect.x, rect.y, rect.w, rect.h};
        return cards;
    });
    r.addDumpField("sdk", [](GameApp& app) {
        nlohmann::json calls = nlohmann::json::array();
        for (const auto& call : standIns(app).sdk().takeCalls()) calls.push_back(call.toJson());
        return calls;
    });
    r.addDumpField("toasts", [](GameApp& app) { return nlohmann::json(standIns(app).sdk().takeToasts()); });
    r.addDumpField("notifications", [](GameApp& app) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& n : standIns(app).notifications().pending())
            list.push_back({{"title", n.title}, {"body", n.body}, {"delay", n.delaySeconds}});
        return list;
    });
    r.addDumpField("analytics",
                   [](GameApp& app) { return nlohmann::json(standIns(app).analytics().screens); });
    r.addDumpField("events", [](GameApp& app) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : standIns(app).sdk().events()) list.push_back(e.toJson());
        return list;
    });
    r.addDumpField("debugButton", [](GameApp& app) -> nlohmann::json {
        engine::Button* button = debugButton(app);
        return button ? nlohmann::json(button->object().activeInHierarchy()) : nlohmann::json(nullptr);
    });
    // The labels of every open panel by name (a button's label by its button's name, a second text
    // on a button as "button/name"), so the texts of the shell's panels can be read as the player
    // sees them.
    r.addDumpField("panelTexts", [](GameApp& app) {
        nlohmann::json panels = nlohmann::json::object();
        for (auto* marker : app.world().findAll<engine::PanelMarker>()) {
            nlohmann::json texts = nlohmann::json::object();
            for (auto* text : marker->object().getComponentsInChildren<engine::Text>()) {
                engine::Object* named = &text->object();
                engine::Transform* parent = named->transform().parent();
                std::string name = named->name();
                if (!named->getComponent<engine::Button>() && parent &&
                    parent->object().getComponent<engine::Button>())
                    name = texts.contains(parent->object().name())
                               ? parent->object().name() + "/" + named->name()
                               : parent->object().name();
                texts[name] = text->text;
            }
            panels[marker->panelName] = texts;
        }
        return panels;
    });
    // The one-off effects heard since the previous dump (headless sound only; null otherwise).
    r.addDumpField("sounds", [](GameApp& app) -> nlohmann::json {
        engine::RecordingAudio* audio = app.recordingAudio();
        if (!audio) return nullptr;
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : audio->takeEvents())
            if (e.what == "oneshot" || (e.what == "play" && !e.clip.empty() && e.clip.rfind("bgm", 0) != 0))
                list.push_back(e.clip);
        return list;
    });
    r.addDumpField("audioPaused", [](GameApp& app) { return nlohmann::json(app.world().audio().paused()); });
}
