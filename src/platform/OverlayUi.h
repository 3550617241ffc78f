#pragma once
// Building blocks of the stand-ins' overlays: each overlay is its own Canvas above the game's,
// kept across scene loads, with pictures, labels and buttons placed in canvas units.
#include <functional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Button;
class Object;
class Transform;
class World;
}  // namespace engine

namespace platform {

class OverlayUi {
public:
    // A full-canvas root with its own Canvas at `sortingOrder`.
    static engine::Object& root(engine::World& world, const std::string& name, int sortingOrder);
    // A dim layer over the whole canvas that catches taps meant for the game below.
    static engine::Object& dim(engine::World& world, engine::Object& parent, float alpha);
    static engine::Object& image(engine::World& world, engine::Object& parent, const std::string& name,
                                 const std::string& sprite, engine::Rect rect, bool catchesTaps = true);
    static engine::Object& label(engine::World& world, engine::Object& parent, const std::string& name,
                                 const std::string& text, engine::Rect rect, float fontSize);
    static engine::Button& button(engine::World& world, engine::Object& parent, const std::string& name,
                                  const std::string& sprite, engine::Rect rect, const std::string& text,
                                  std::function<void()> onClick);
};

}  // namespace platform
