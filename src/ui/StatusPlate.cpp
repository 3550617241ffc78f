#include "ui/StatusPlate.h"

#include <algorithm>

#include "engine/World.h"
#include "sim/FoodManager.h"
#include "sim/WaterManager.h"

void StatusPlate::awake() {
    foodManager_ = engine::handleOf(world().find<FoodManager>());
    waterManager_ = engine::handleOf(world().find<WaterManager>());
}

void StatusPlate::show(Meter& m, int value) {
    if (value == m.shown || value < 0) return;
    m.shown = value;
    int v = std::clamp(value, 0, 100);
    if (auto* r = m.fill.get()) {
        // Anchored at its left end: only the width changes.
        r->offsetMax.x = r->offsetMin.x + m.width * static_cast<float>(v) / 100.0f;
        r->object().setActive(v > 0);
    }
    if (auto* img = m.image.get()) img->sprite = v <= LOW ? "Sprites/UI/meter_low" : m.sprite;
}

void StatusPlate::update() {
    // The managers refresh their values on their own timers; the meters follow what they show.
    if (auto* f = foodManager_.get()) show(food, f->shownValue);
    if (auto* w = waterManager_.get()) show(water, w->shownValue);
}
