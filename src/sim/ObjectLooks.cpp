#include "sim/ObjectLooks.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "sim/HomeLook.h"
#include "sim/PetLook.h"

void PelletLook::awake() {
    sprite_ = engine::handleOf(object().getComponent<engine::SpriteRenderer>());
    pet_ = engine::handleOf(world().find<PetLook>());
    camera_ = engine::handleOf(engine::Camera::main(world()));
}

void PelletLook::lateUpdate() {
    auto* s = sprite_.get();
    if (!s) return;
    // The pellet carries the pet's scale (so it grows with the pet); it is drawn at the pet's drawn
    // scale instead, and never smaller than easy to see.
    float scale = std::abs(transform().localScale.y);
    if (scale <= 0) return;
    float drawn = std::max(1.0f, pet_ ? pet_->drawn() : scale);
    // Never smaller than MIN_CANVAS canvas units, however wide the home frames the world.
    float unitsPerWorld = 96.0f;
    if (const engine::Camera* cam = camera_.get())
        unitsPerWorld = world().canvasSettings().referenceSize.y / (2 * cam->orthographicSize);
    // A treat is drawn sizeFactor times a pellet's size.
    float size = sizeFactor * std::max(BOX * drawn, MIN_CANVAS / std::max(1e-3f, unitsPerWorld)) / scale;
    if (std::abs(s->size.x - size) > 1e-4f) s->size = {size, size};
}

void DirtLook::awake() {
    if (auto* child = transform().find("look")) {
        look_ = child->object().handle();
        // Muck, a fallen leaf or a clump of algae: each speck keeps the one it first showed.
        static constexpr const char* kKinds[] = {"Sprites/Dirt", "Sprites/Dirt2", "Sprites/Dirt3"};
        if (auto* s = child->object().getComponent<engine::SpriteRenderer>())
            s->sprite = kKinds[object().id() % 3];
    }
    home_ = engine::handleOf(world().find<HomeLook>());
}

void DirtLook::lateUpdate() {
    auto* look = look_.get();
    auto* home = home_.get();
    if (!look || !home) return;
    // A speck never moves: it is laid over the home again only when the home changes.
    if (placedFor_ == home->current().name) return;
    placedFor_ = home->current().name;
    // The scatter span laid over the home's inner area, kept a speck's half width from its edges.
    const engine::Rect& in = home->current().inner;
    const engine::Camera* cam = engine::Camera::main(world());
    if (!cam) return;
    constexpr float margin = 0.3f;
    engine::Vec3 a = cam->canvasToWorld({in.x, in.y + in.h}), b = cam->canvasToWorld({in.x + in.w, in.y});
    float x0 = a.x + margin, x1 = b.x - margin, y0 = a.y + margin, y1 = b.y - margin;
    engine::Vec3 p = transform().position();
    float tx = x0 + (std::clamp(p.x, X0, X1) - X0) / (X1 - X0) * (x1 - x0);
    float ty = y0 + (std::clamp(p.y, Y0, Y1) - Y0) / (Y1 - Y0) * (y1 - y0);
    engine::Vec3 now = look->transform().position();
    if (std::abs(now.x - tx) > 1e-4f || std::abs(now.y - ty) > 1e-4f)
        look->transform().setPosition({tx, ty, p.z});
}
