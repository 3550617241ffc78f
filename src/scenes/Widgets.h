#pragma once
// The pieces every scene and template builder is made of, written once: a fixed-size box under a
// parent, labels, pictures, buttons, and a panel's dimmed root and card.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

namespace scenes {

constexpr engine::Vec2 kCentre{0.5f, 0.5f};
constexpr engine::Vec2 kTopLeft{0, 0};

// A box of `size` whose `pivot` point sits at `pos` from the parent's `anchor` point.
engine::Object& box(engine::World& world, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                    engine::Vec2 size, engine::Vec2 anchor = kCentre, engine::Vec2 pivot = kCentre);

// A label in the game's first font that keeps the text it is given, in every language.
engine::Text& plainLabel(engine::World& world, engine::Object& parent, const std::string& name,
                         engine::Vec2 pos, engine::Vec2 size, float fontSize, engine::Vec2 anchor = kCentre,
                         engine::Vec2 pivot = kCentre);

// A label that follows the player's language: the string master's text for `key`, in that
// language's font; without a key it keeps the text it is given, in that font.
engine::Text& label(engine::World& world, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                    engine::Vec2 size, float fontSize, const std::string& key = {},
                    engine::Vec2 anchor = kCentre, engine::Vec2 pivot = kCentre);

// A picture that taps go through (icons, meters, decorations).
engine::Image& picture(engine::World& world, engine::Object& parent, const std::string& name,
                       engine::Vec2 pos, engine::Vec2 size, const std::string& sprite,
                       engine::Vec2 anchor = kCentre, engine::Vec2 pivot = kCentre);

// A button over its whole box, on its `background` picture; the caller wires what a click does.
engine::Button& button(engine::World& world, engine::Object& parent, const std::string& name,
                       engine::Vec2 pos, engine::Vec2 size, const std::string& background,
                       engine::Vec2 anchor = kCentre);

// The square icon in the middle of a button.
engine::Image& buttonIcon(engine::World& world, engine::Button& button, const std::string& sprite,
                          float side);

// A button that tells `panel` its name when clicked, as every panel of the game listens
// (`OnButtonClick(name)`).
template <class Panel>
engine::Button& panelButton(engine::World& world, engine::Object& parent, Panel& panel,
                            const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                            const std::string& background) {
    engine::Button& b = button(world, parent, name, pos, size, background);
    b.onClick.add([p = engine::handleOf(&panel), name] {
        if (auto* self = p.get()) self->OnButtonClick(name);
    });
    return b;
}

// A field the player types into, on the input picture; its label is the caller's.
engine::InputField& inputField(engine::World& world, engine::Object& parent, const std::string& name,
                               engine::Vec2 pos, engine::Vec2 size, int characterLimit = 0);

// A scene's canvas over the whole screen with its full-screen backdrop picture ("bg").
engine::Object& backdropCanvas(engine::World& world, const std::string& backdrop);

// A panel's root over the whole screen (under `parent`, or a root of its own): the dimmed backdrop,
// the group its fades go through, and the marker by which the script finds the open panel.
engine::Object& panelRoot(engine::World& world, const std::string& name, const std::string& marker,
                          engine::Object* parent = nullptr);

// The panel's card, on its picture.
engine::Object& card(engine::World& world, engine::Object& root, engine::Vec2 pos, engine::Vec2 size,
                     const std::string& sprite);

}  // namespace scenes
