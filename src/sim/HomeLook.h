#pragma once
// How the home looks: the picture for the home level (levels 0-5 each their own, decorated
// variations after that), whose frames play slowly so the home lives (bubbles, plants, light), the
// murk that thickens as the water quality falls, and the pouring and sparkle of a water change.
// Reads the art's own list, "Sprites/Home/homes", which also gives each home's inner area: where the
// pet's drawn outline must stay. Drawing only; the simulation's values are untouched.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/render/Render.h"

class HomeLook : public engine::Component {
public:
    struct Home {
        std::string name;    // "level0", "level5_night", ...
        std::string murk;    // its murk overlay, "Home/level0_murk"
        engine::Rect inner;  // canvas units (540 x 960, y down)
    };
    // The murk's opacity at 0 % water; it rises evenly from none at 100 %.
    static constexpr float MURK_MAX = 0.8f;

    void awake() override;
    void update() override;

    // The home shown for a home level: levels 0-5 by index, every later level one of the variations
    // in turn. Negative levels (never stored by the game) show level 0.
    const Home& homeFor(int level) const;
    void showLevel(int level);
    void showWater(int quality);
    // A water change: the jug pours, then the clean water sparkles.
    void playWaterChange();

    int level() const { return level_; }
    bool showing(int level) const { return shown_ && level_ == level; }
    const Home& current() const { return homeFor(level_); }
    float murkAlpha() const;
    bool loaded() const { return !levels_.empty(); }

    // Set up in the scene: the home's picture, the murk over it, and the overlay that shows a water
    // change; and the pet's animator, whose frame changes the home's frame goes along with.
    engine::Handle<engine::SpriteRenderer> still, murk, effect;
    engine::Handle<engine::Animator> pet;

private:
    engine::Routine waterChange();
    std::vector<Home> levels_, variants_;
    Home fallback_;
    int level_ = 0;
    bool shown_ = false;
    int lifeFrames_ = 1;
    float lifeFps_ = 0;
    float lifeTime_ = 0;
    int lifeFrame_ = 0;
    std::string petFrame_;
};
