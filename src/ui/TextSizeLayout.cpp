#include "ui/TextSizeLayout.h"

#include <cmath>

#include "engine/Object.h"
#include "engine/PlayerSettings.h"
#include "engine/World.h"

namespace {

// The block, its rows (boxes holding others, drawing nothing themselves) and its texts stretch; a
// picture moves as a whole, with whatever it holds.
void record(engine::Object& o, bool self, std::vector<std::pair<engine::UIRect*, bool>>& out) {
    auto* r = o.getComponent<engine::UIRect>();
    if (!r) return;
    const bool text = o.getComponent<engine::Text>() != nullptr;
    const bool row = !o.transform().children().empty() && !o.getComponent<engine::Image>();
    const bool stretches = self || text || row;
    out.emplace_back(r, stretches);
    // The block makes the room: its texts need not grow out of their boxes on their own.
    o.forEachComponent<engine::Text>([](engine::Text* t) { t->maxGrow.y = 1; });
    if (stretches)
        for (auto* c : o.transform().children()) record(c->object(), false, out);
}

}  // namespace

void TextSizeLayout::start() {
    std::vector<std::pair<engine::UIRect*, bool>> rects;
    record(object(), true, rects);
    for (auto [r, stretches] : rects)
        built_.push_back({engine::handleOf(r), r->offsetMin, r->offsetMax, stretches});
    update();
}

void TextSizeLayout::update() {
    const float size = static_cast<float>(engine::player_settings::textScale(world()));
    const float stretch = 1 + share * std::max(0.0f, size - 1);
    if (std::abs(stretch - applied_) > 1e-4f) apply(stretch);
}

void TextSizeLayout::apply(float stretch) {
    applied_ = stretch;
    for (const Built& b : built_) {
        engine::UIRect* r = b.rect.get();
        if (!r) continue;
        if (b.stretches) {
            r->offsetMin.y = b.offsetMin.y * stretch;
            r->offsetMax.y = b.offsetMax.y * stretch;
        } else {
            // A picture keeps its height; its centre moves with the rows around it.
            float centre = (b.offsetMin.y + b.offsetMax.y) / 2, half = (b.offsetMax.y - b.offsetMin.y) / 2;
            r->offsetMin.y = centre * stretch - half;
            r->offsetMax.y = centre * stretch + half;
        }
    }
}
