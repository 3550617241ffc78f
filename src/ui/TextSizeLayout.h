#pragma once
// Gives the texts of a block room to grow with the player's text size. A block whose rows are packed
// tightly (the head-up display, the away card) has no space for larger texts; above 100% it is
// stretched in height by 1 + share x (size - 1): its own box, every row and every text box in it,
// each about its anchor, while the pictures keep their size and move with their rows. Back at 100%
// the block is as it was built.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/UI.h"

class TextSizeLayout : public engine::Component {
public:
    // How much of the text size's growth the block's height follows (0: none, 1: all of it).
    float share = 0.5f;

    void start() override;
    void update() override;
    // The stretch in force (1 at 100% text size).
    float stretch() const { return applied_; }

private:
    struct Built {
        engine::Handle<engine::UIRect> rect;
        engine::Vec2 offsetMin, offsetMax;
        bool stretches = false;  // a text, a row or the block itself: its height follows
    };
    void apply(float stretch);
    std::vector<Built> built_;
    float applied_ = 1;
};
