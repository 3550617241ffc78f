#pragma once
// Darkens the whole screen except the given rectangles: four dark bands around each highlighted
// rectangle, rebuilt every frame from the rectangles' current places so the highlight follows them.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/UI.h"

class TutorialMask : public engine::Component {
public:
    // The mask of the current world, created on its own canvas above the panels on first use.
    static TutorialMask* Instance();

    void Highlight(std::vector<engine::Handle<engine::UIRect>> rects);
    void HideMask();
    bool visible() const { return visible_; }
    // The bright holes of the last refresh, in canvas units.
    const std::vector<engine::Rect>& holes() const { return holes_; }

    void lateUpdate() override;

    engine::Color shade{0, 0, 0, 0.6f};

private:
    void refresh();
    engine::Object& band(size_t index);

    std::vector<engine::Handle<engine::UIRect>> rects_;
    std::vector<engine::Handle<engine::Object>> bands_;
    std::vector<engine::Rect> holes_;
    bool visible_ = false;
};
