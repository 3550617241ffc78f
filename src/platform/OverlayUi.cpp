/*
 * Builds overlays out of engine objects, each with a rectangle and the components that draw it or
 * take its clicks. root makes the top object, and the other functions hang their pieces below the
 * parent they are given. Nothing is stored here, so a caller that wants to close an overlay must
 * keep the root's handle.
 */
#include "platform/OverlayUi.h"

#include "engine/World.h"
#include "engine/ui/UI.h"

namespace platform {

namespace {
// The rectangle is relative to the parent, with y counting down from its top: the banner sits
// along the bottom by using the canvas height minus its own.
engine::UIRect& place(engine::Object& object, engine::Rect r) {
    return object.addComponent<engine::UIRect>().setFixed({0, 0}, {r.x, r.y}, {r.w, r.h}, {0, 0});
}
}  // namespace

engine::Object& OverlayUi::root(engine::World& world, const std::string& name, int sortingOrder) {
    engine::Object& root = world.createObject(name);
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.nativeOverlay = true;  // the SDK draws these on the phone, outside the game's frame
    root.addComponent<engine::UIRect>().setStretch();
    root.addComponent<engine::CanvasGroup>();
    world.keepAcrossLoads(root);
    return root;
}

engine::Object& OverlayUi::dim(engine::World& world, engine::Object& parent, float alpha) {
    engine::Object& dim = world.createObject("dim", &parent.transform());
    dim.addComponent<engine::UIRect>().setStretch();
    auto& image = dim.addComponent<engine::Image>();
    image.sprite = "Sprites/UI/dim";
    image.color = {0, 0, 0, alpha};
    return dim;
}

// The banner and the ad cards pass false for catchesTaps, so their pictures do not take taps.
engine::Object& OverlayUi::image(engine::World& world, engine::Object& parent, const std::string& name,
                                 const std::string& sprite, engine::Rect rect, bool catchesTaps) {
    engine::Object& object = world.createObject(name, &parent.transform());
    place(object, rect);
    auto& image = object.addComponent<engine::Image>();
    image.sprite = sprite;
    image.raycastTarget = catchesTaps;
    return object;
}

engine::Object& OverlayUi::label(engine::World& world, engine::Object& parent, const std::string& name,
                                 const std::string& text, engine::Rect rect, float fontSize) {
    engine::Object& object = world.createObject(name, &parent.transform());
    place(object, rect);
    auto& t = object.addComponent<engine::Text>();
    t.text = text;
    t.font = "Font/ja/1";
    t.fontSize = fontSize;
    return object;
}

engine::Button& OverlayUi::button(engine::World& world, engine::Object& parent, const std::string& name,
                                  const std::string& sprite, engine::Rect rect, const std::string& text,
                                  std::function<void()> onClick) {
    engine::Object& object = world.createObject(name, &parent.transform());
    place(object, rect);
    object.addComponent<engine::Image>().sprite = sprite;
    auto& button = object.addComponent<engine::Button>();
    // The callback is kept by the button, so whatever it captures must last as long or be checked
    // first, as the ad's close button does with a weak pointer.
    button.onClick.add(std::move(onClick));
    // The label is a child of the button, so it starts at 0, 0: a button at {100, 200, 160, 48}
    // gets a label at {0, 0, 160, 48}. Empty text creates no label object.
    if (!text.empty()) label(world, object, "label", text, {0, 0, rect.w, rect.h}, 26);
    return button;
}

}  // namespace platform
