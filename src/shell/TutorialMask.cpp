/*
 * Covers the canvas with dark image bands that leave the highlighted rectangles open. Highlight()
 * keeps handles to the rectangles, and lateUpdate() runs refresh() while the mask is visible,
 * which recomputes the holes and lays out the bands. Bands come from a pool that grows on demand;
 * HideMask() only deactivates them, so the next highlight reuses them.
 */
#include "shell/TutorialMask.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/World.h"

namespace {
// Above the panel manager's canvas, below the SDK's ad overlay.
constexpr int kMaskSortingOrder = 150;
}  // namespace

TutorialMask* TutorialMask::Instance() {
    engine::World& world = engine::World::running("TutorialMask::Instance()");
    if (TutorialMask* mask = world.singleton<TutorialMask>()) return mask;
    engine::Object& root = world.createObject("TutorialMask");
    world.keepAcrossLoads(root);
    root.addComponent<engine::Canvas>().sortingOrder = kMaskSortingOrder;
    root.addComponent<engine::UIRect>().setStretch();
    auto& mask = root.addComponent<TutorialMask>();
    world.registerSingleton(mask);
    return &mask;
}

engine::Object& TutorialMask::band(size_t index) {
    // Adds bands until the index exists, and also refills an existing slot whose handle no longer
    // resolves, keeping its position in the pool.
    while (bands_.size() <= index || !bands_[index]) {
        engine::Object& o = world().createObject("MaskBand", &transform());
        o.addComponent<engine::UIRect>();
        auto& image = o.addComponent<engine::Image>();
        image.sprite = "Sprites/UI/dim";
        image.color = shade;
        if (bands_.size() <= index)
            bands_.push_back(o.handle());
        else
            bands_[index] = o.handle();
    }
    return *bands_[index];
}

void TutorialMask::Highlight(std::vector<engine::Handle<engine::UIRect>> rects) {
    rects_ = std::move(rects);
    visible_ = true;
    refresh();
}

void TutorialMask::HideMask() {
    visible_ = false;
    rects_.clear();
    holes_.clear();
    for (auto& b : bands_)
        if (b) b->setActive(false);
}

void TutorialMask::lateUpdate() {
    if (visible_) refresh();
}

void TutorialMask::refresh() {
    holes_.clear();
    // Rectangles that are gone are skipped; with none left, a single band covers the whole canvas.
    for (auto& r : rects_)
        if (r) holes_.push_back(r->rect());
    // Dark rows between the holes' top and bottom edges, each row dark except the holes' spans.
    engine::Vec2 canvas = world().canvasSettings().referenceSize;
    // On a canvas 1000 high, a hole at y 300 with height 200 gives the edges 0, 300, 500, 1000 and
    // so three rows. Clamping keeps rows inside the canvas.
    std::vector<float> ys{0, canvas.y};
    for (const auto& h : holes_) {
        ys.push_back(std::clamp(h.y, 0.f, canvas.y));
        ys.push_back(std::clamp(h.y + h.h, 0.f, canvas.y));
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    size_t used = 0;
    auto place = [&](float x0, float y0, float x1, float y1) {
        // Empty pieces return before used advances, so they take no band.
        if (x1 <= x0 || y1 <= y0) return;
        engine::Object& o = band(used++);
        o.setActive(true);
        auto* rect = o.getComponent<engine::UIRect>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->offsetMin = {x0, y0};
        rect->offsetMax = {x1, y1};
        o.getComponent<engine::Image>()->color = shade;
    };
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        float y0 = ys[i], y1 = ys[i + 1];
        std::vector<std::pair<float, float>> spans;
        for (const auto& h : holes_)
            if (h.y < y1 && h.y + h.h > y0) spans.push_back({h.x, h.x + h.w});
        std::sort(spans.begin(), spans.end());
        // x is the right end of what is already handled. With spans 100-300 and 200-250 on a width
        // of 800, the dark pieces are 0-100 and 300-800; the max keeps the nested span from
        // pulling x back to 250.
        float x = 0;
        for (auto [s0, s1] : spans) {
            place(x, y0, std::max(x, s0), y1);
            x = std::max(x, s1);
        }
        place(x, y0, canvas.x, y1);
    }
    // Bands left over from a layout with more pieces would otherwise stay on screen.
    for (size_t i = used; i < bands_.size(); ++i)
        if (bands_[i]) bands_[i]->setActive(false);
}
