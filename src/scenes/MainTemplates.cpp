// The main scene's templates: the food pellet, the dirt speck, the tap effect and the naming panel.
#include <string>
#include <tuple>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "sim/Effects.h"
#include "sim/Food.h"
#include "sim/ObjectLooks.h"
#include "text/TextStringReplacer.h"
#include "ui/NameInputPanel.h"

namespace scenes {

namespace {

using scenes::box;

// Puts sprite, behaviour and look on one object, unlike the dirt below, whose sprite sits on a
// child.
engine::Object* buildFood(engine::World& world) {
    engine::Object& o = world.createObject("food");
    auto& sprite = o.addComponent<engine::SpriteRenderer>();
    sprite.sprite = "Sprites/Food";
    sprite.size = {PelletLook::BOX, PelletLook::BOX};  // its look keeps it in step with the drawn pet
    // Between the dirt's 1 and the tap effect's 20, so a pellet covers dirt and the effect of a
    // tap covers both.
    sprite.sortingOrder = 5;
    o.addComponent<Food>();
    o.addComponent<PelletLook>();
    return &o;
}

engine::Object* buildDirt(engine::World& world) {
    // The dirt object stays where the water manager puts it; its drawing child is laid over the
    // water of the current home.
    engine::Object& o = world.createObject("dirt");
    engine::Object& look = world.createObject("look", &o.transform());
    auto& sprite = look.addComponent<engine::SpriteRenderer>();
    sprite.sprite = "Sprites/Dirt";
    sprite.size = {0.6f, 0.6f};
    sprite.sortingOrder = 1;
    // Goes on the parent, beside the position the water manager sets, and not on the child that
    // carries the sprite. It is added last, when the child already exists.
    o.addComponent<DirtLook>();
    return &o;
}

engine::Object* buildTapEffect(engine::World& world) {
    engine::Object& o = world.createObject("TapEffect");
    auto& sprite = o.addComponent<engine::SpriteRenderer>();
    sprite.sprite = "Sprites/TapEffect";
    sprite.size = {0.6f, 0.6f};
    sprite.sortingOrder = 20;
    auto& particles = o.addComponent<engine::ParticleSystem>();
    particles.sprite = "Sprites/Particle";
    particles.duration = 0.2f;
    particles.burst = 10;
    particles.lifetimeMin = 0.2f;
    particles.lifetimeMax = 0.4f;
    o.addComponent<Particle>();
    // Keep this wait above lifetimeMax: a particle born at the start lives 0.4 s at most, so 0.5 s
    // lets it fade before the object goes.
    o.addComponent<AutoDestroy>().destroyWait = 0.5f;
    return &o;
}

// Has plainLabel lay out the text, then hangs the replacer on the same object. The Text is
// returned so a caller can keep a handle to it, as the naming field does for the name it shows.
engine::Text& label(engine::World& world, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                    engine::Vec2 size, float fontSize, const std::string& key = {}) {
    engine::Text& text = scenes::plainLabel(world, parent, name, pos, size, fontSize);
    // The language's font for every label; one without a key keeps the text it is given.
    text.object().addComponent<TextStringReplacer>(key);
    return text;
}

// The naming panel: the suggested name in an editable field, "ok" and "cancel".
engine::Object* buildNameInputPanel(engine::World& world) {
    engine::Object& root = world.createObject("NameInputPanel");
    root.addComponent<engine::UIRect>().setStretch();
    auto& dim = root.addComponent<engine::Image>();
    dim.sprite = "Sprites/UI/dim";
    dim.color = {0, 0, 0, 0.5f};
    root.addComponent<engine::CanvasGroup>();
    root.addComponent<engine::PanelMarker>("name");
    auto& panel = root.addComponent<NameInputPanel>();

    // Positions inside the card count from its centre, with y growing downward. The card is 360
    // high, so its edges lie at -180 and 180: the title's centre at -120 is 60 below the top, and
    // the buttons at 110, 72 high, end at 146.
    engine::Object& card = box(world, root, "Card", {0, 0}, {480, 360});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel_small";
    label(world, card, "title", {0, -120}, {420, 50}, 32, "NAME_PANEL_TITLE");

    engine::Object& field = box(world, card, "input", {0, -20}, {380, 72});
    field.addComponent<engine::Image>().sprite = "Sprites/UI/input";
    auto& input = field.addComponent<engine::InputField>();
    input.characterLimit = 16;
    // What the player sees is this separate label, not the InputField itself; the listener below
    // copies the typed value into it. It has no key because its text is a name, not a string from
    // the table.
    engine::Text& shown = label(world, field, "Text", {0, 0}, {360, 64}, 30);
    panel.textName = engine::handleOf(&shown);
    panel.inputName = engine::handleOf(&input);
    // Typing replaces the suggestion; "ok" takes whatever the label shows.
    input.onValueChanged.add([t = engine::handleOf(&shown)](const std::string& value) {
        // The handle is asked again on each change, so a callback that outlives the label does
        // nothing instead of writing through a dead pointer.
        if (auto* text = t.get()) text->text = value;
    });

    auto& self = panel;
    // std::tuple deduces const char* for the literals, so both entries have one type although "ok"
    // and "cancel" differ in length. The braced list needs that to be iterated.
    for (auto [name, pos, icon] : {std::tuple{"ok", engine::Vec2{-110, 110}, "Sprites/UI/icon_ok"},
                                   std::tuple{"cancel", engine::Vec2{110, 110}, "Sprites/UI/icon_cancel"}}) {
        engine::Object& b = box(world, card, name, pos, {180, 72});
        b.addComponent<engine::Image>().sprite = "Sprites/UI/button";
        auto& button = b.addComponent<engine::Button>();
        engine::Object& iconObj = box(world, b, "icon", {0, 0}, {52, 52});
        auto& img = iconObj.addComponent<engine::Image>();
        img.sprite = icon;
        // The icon covers the middle of the button; left as a raycast target it could take the
        // taps meant for the button beneath.
        img.raycastTarget = false;
        // A plain copy for the lambda to hold by value: a structured binding can't be captured
        // portably before C++20.
        std::string buttonName = name;
        button.onClick.add([p = engine::handleOf(&self), buttonName] {
            if (auto* np = p.get()) np->OnButtonClick(buttonName);
        });
    }
    return &root;
}

}  // namespace

// Hands over the builder functions under their paths, not finished objects: a builder needs a
// world, and none is at hand here. It also passes the registry on to the settings and album
// templates, so one call covers all three groups.
void registerMainTemplates(engine::Resources& resources) {
    resources.registerTemplate("Prefab/Food", buildFood);
    resources.registerTemplate("Prefab/Dirt", buildDirt);
    resources.registerTemplate("Prefab/TapEffect", buildTapEffect);
    resources.registerTemplate("UI/NameInputPanel", buildNameInputPanel);
    registerSettingsTemplates(resources);
    registerAlbumTemplates(resources);
}

}  // namespace scenes
