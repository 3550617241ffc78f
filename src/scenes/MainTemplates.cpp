// The main scene's templates: the food pellet, the dirt speck, the tap effect and the naming panel.
#include <string>
#include <tuple>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "sim/Effects.h"
#include "sim/Food.h"
#include "sim/ObjectLooks.h"
#include "ui/NameInputPanel.h"

namespace scenes {

namespace {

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

// The naming panel: the suggested name in an editable field, "ok" and "cancel".
engine::Object* buildNameInputPanel(engine::World& world) {
    engine::Object& root = panelRoot(world, "NameInputPanel", "name");
    auto& panel = root.addComponent<NameInputPanel>();

    engine::Object& card = scenes::card(world, root, {0, 0}, {480, 360}, "Sprites/UI/panel_small");
    label(world, card, "title", {0, -120}, {420, 50}, 32, "NAME_PANEL_TITLE").maxGrow = {1, 1.3f};

    // The field takes a name of any length; one too long is refused with a message, never cut.
    auto& input = inputField(world, card, "input", {0, -30}, {380, 72});
    engine::Text& shown = label(world, input.object(), "Text", {0, 0}, {360, 64}, 30);
    shown.maxGrow = {1, 1};  // inside the field
    panel.textName = engine::handleOf(&shown);
    panel.inputName = engine::handleOf(&input);
    // Typing replaces the suggestion; "ok" takes whatever the label shows.
    engine::Text& message = label(world, card, "message", {0, 34}, {440, 44}, 18);
    message.color = {0.7f, 0.22f, 0.18f, 1};
    message.maxGrow = {1, 1.7f};  // down towards the buttons, for two lines
    panel.message = engine::handleOf(&message);
    input.onValueChanged.add(
        [t = engine::handleOf(&shown), p = engine::handleOf(&panel)](const std::string& value) {
            if (auto* text = t.get()) text->text = value;
            if (auto* self = p.get()) self->OnNameTyped();
        });

    for (auto [name, pos, icon] : {std::tuple{"ok", engine::Vec2{-110, 110}, "Sprites/UI/icon_ok"},
                                   std::tuple{"cancel", engine::Vec2{110, 110}, "Sprites/UI/icon_cancel"}})
        buttonIcon(world, panelButton(world, card, panel, name, pos, {180, 72}, "Sprites/UI/button"), icon,
                   52);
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
