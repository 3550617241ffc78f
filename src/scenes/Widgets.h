#pragma once
// Small builders the scene and template files share: a fixed-size box under a parent, and a label.
#include <string>

#include "engine/Math.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

namespace scenes {

// A box of `size` whose centre (or `pivot`) sits at `pos` from the parent's `anchor` point.
inline engine::Object& box(engine::World& world, engine::Object& parent, const std::string& name,
                           engine::Vec2 pos, engine::Vec2 size, engine::Vec2 anchor = {0.5f, 0.5f}) {
    engine::Object& o = world.createObject(name, &parent.transform());
    o.addComponent<engine::UIRect>().setFixed(anchor, pos, size);
    return o;
}

// A centred label in the first font; the caller adds the text component that fills it (string
// master or publisher table), if any.
inline engine::Text& plainLabel(engine::World& world, engine::Object& parent, const std::string& name,
                                engine::Vec2 pos, engine::Vec2 size, float fontSize) {
    engine::Object& o = box(world, parent, name, pos, size);
    auto& text = o.addComponent<engine::Text>();
    text.font = "Font/ja/1";
    text.fontSize = fontSize;
    return text;
}

}  // namespace scenes
