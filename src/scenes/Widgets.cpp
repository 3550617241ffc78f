/*
 * Builds UI objects for scenes and panels on one pattern: create a named object under a parent,
 * give it a UIRect, then add the components that make it a label, picture, button or field. box()
 * does the first two steps for fixed-size pieces and the builders on top of it add their own
 * parts, while the full-screen pieces stretch their rect instead. What comes back is a reference
 * to the object or to its main component, so callers can go on setting it up. Nothing is kept here
 * between calls; the objects are made through the World passed in.
 */
#include "scenes/Widgets.h"

#include "engine/Object.h"
#include "engine/ui/PanelMarker.h"
#include "text/TextStringReplacer.h"

namespace scenes {

engine::Object& box(engine::World& world, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                    engine::Vec2 size, engine::Vec2 anchor, engine::Vec2 pivot) {
    engine::Object& o = world.createObject(name, &parent.transform());
    // setFixed takes the anchor first, whereas box() takes it after the size; keep the order in
    // mind when changing either.
    o.addComponent<engine::UIRect>().setFixed(anchor, pos, size, pivot);
    return o;
}

engine::Text& plainLabel(engine::World& world, engine::Object& parent, const std::string& name,
                         engine::Vec2 pos, engine::Vec2 size, float fontSize, engine::Vec2 anchor,
                         engine::Vec2 pivot) {
    engine::Object& o = box(world, parent, name, pos, size, anchor, pivot);
    auto& text = o.addComponent<engine::Text>();
    text.font = "Font/ja/1";
    text.fontSize = fontSize;
    return text;
}

engine::Text& label(engine::World& world, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                    engine::Vec2 size, float fontSize, const std::string& key, engine::Vec2 anchor,
                    engine::Vec2 pivot) {
    engine::Text& text = plainLabel(world, parent, name, pos, size, fontSize, anchor, pivot);
    // Added for an empty key too: this component is all that sets label() apart from plainLabel().
    text.object().addComponent<TextStringReplacer>(key);
    return text;
}

engine::Image& picture(engine::World& world, engine::Object& parent, const std::string& name,
                       engine::Vec2 pos, engine::Vec2 size, const std::string& sprite, engine::Vec2 anchor,
                       engine::Vec2 pivot) {
    auto& image = box(world, parent, name, pos, size, anchor, pivot).addComponent<engine::Image>();
    image.sprite = sprite;
    // Without this a picture laid over a button, such as the one buttonIcon() makes, could take
    // the tap meant for the button.
    image.raycastTarget = false;
    return image;
}

engine::Button& button(engine::World& world, engine::Object& parent, const std::string& name,
                       engine::Vec2 pos, engine::Vec2 size, const std::string& background,
                       engine::Vec2 anchor) {
    engine::Object& o = box(world, parent, name, pos, size, anchor);
    // The background's raycastTarget stays at its default, unlike in picture(), since here the
    // image shares the object with the Button.
    o.addComponent<engine::Image>().sprite = background;
    return o.addComponent<engine::Button>();
}

engine::Image& buttonIcon(engine::World& world, engine::Button& button, const std::string& sprite,
                          float side) {
    // Anchor and pivot fall back to kCentre, so offset {0, 0} puts the icon's middle on the
    // button's middle.
    return picture(world, button.object(), "icon", {0, 0}, {side, side}, sprite);
}

engine::InputField& inputField(engine::World& world, engine::Object& parent, const std::string& name,
                               engine::Vec2 pos, engine::Vec2 size, int characterLimit) {
    engine::Object& field = box(world, parent, name, pos, size);
    field.addComponent<engine::Image>().sprite = "Sprites/UI/input";
    auto& input = field.addComponent<engine::InputField>();
    input.characterLimit = characterLimit;
    return input;
}

engine::Object& backdropCanvas(engine::World& world, const std::string& backdrop) {
    engine::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::UIRect>().setStretch();
    engine::Object& bg = world.createObject("bg", &canvas.transform());
    bg.addComponent<engine::UIRect>().setStretch();
    bg.addComponent<engine::Image>().sprite = backdrop;
    return canvas;
}

engine::Object& panelRoot(engine::World& world, const std::string& name, const std::string& marker,
                          engine::Object* parent) {
    // A null parent makes the panel a root of its own; the rect stretches in both cases.
    engine::Object& root = world.createObject(name, parent ? &parent->transform() : nullptr);
    root.addComponent<engine::UIRect>().setStretch();
    auto& dim = root.addComponent<engine::Image>();
    dim.sprite = "Sprites/UI/dim";
    dim.color = {0, 0, 0, 0.5f};
    root.addComponent<engine::CanvasGroup>();
    root.addComponent<engine::PanelMarker>(marker);
    return root;
}

engine::Object& card(engine::World& world, engine::Object& root, engine::Vec2 pos, engine::Vec2 size,
                     const std::string& sprite) {
    engine::Object& o = box(world, root, "Card", pos, size);
    o.addComponent<engine::Image>().sprite = sprite;
    return o;
}

}  // namespace scenes
