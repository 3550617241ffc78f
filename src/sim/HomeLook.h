#pragma once
// How the home looks: the picture for the home level (levels 0-5 each their own, decorated
// variations after that) with its living pieces (bubbles, swaying plants, a bobbing boat...) played
// at about ten frames a second, the murk that thickens as the water quality falls, and the pouring and
// sparkle of a water change. Each home also frames the pet's world: the main camera is set so that
// the span the pet walks and the pellets fall in lies inside that home's water, and each level's water
// is wider on the screen than the last, so a bigger home looks bigger. Reads the art's own list,
// "Sprites/Home/homes", which also gives each home's inner area (where the pet's drawn outline must
// stay) and its key props. Drawing only; the simulation's values are untouched.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/render/Render.h"

class HomeLook : public engine::Component {
public:
    struct Prop {
        std::string name;  // "castle", "sandcastle", ...
        engine::Rect box;  // canvas units (x, y, w, h; y down)
    };
    struct Piece {
        std::string name;  // its frames are "Home/<home>/life/<name>/<n>"
        engine::Rect box;  // canvas units
        int frames = 1;
    };
    struct Home {
        std::string name;    // "level0", "level5_night", ...
        std::string murk;    // its murk overlay, "Home/level0_murk"
        engine::Rect inner;  // canvas units (540 x 960, y down)
        // The framing: canvas units per world unit, and the canvas point where the world's origin is
        // drawn (the whole screen at 96 units per world unit, origin in the middle, is the widest).
        float unit = DEFAULT_UNIT;
        engine::Vec2 origin{270, 480};
        std::vector<Prop> props;
        std::vector<Piece> life;
    };
    // The murk's opacity at 0 % water; it rises evenly from none at 100 %.
    static constexpr float MURK_MAX = 0.8f;
    static constexpr float DEFAULT_UNIT = 96.0f;
    // Where the living pieces are drawn among the home's layers: over the picture, under the murk.
    static constexpr int LIFE_ORDER = -99;
    // The pieces move on early, together with the pet's picture, once this share of their interval
    // has passed: at most 1.5 times as often as their own rate.
    static constexpr float EARLIEST = 2.0f / 3.0f;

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
    // The living pieces' frame rate (the most they change a second) and how many times they have
    // moved on since the home was shown: a count, not a clock, for checking the rate.
    float lifeFps() const { return lifeFps_; }
    int64_t lifeTicks() const { return lifeTicks_; }

    // Set up in the scene: the home's picture, the murk over it, and the overlay that shows a water
    // change; and the pet's animator, whose frame changes the home's frame goes along with.
    engine::Handle<engine::SpriteRenderer> still, murk, effect;
    engine::Handle<engine::Animator> pet;

private:
    engine::Routine waterChange();
    void frame(const Home& h);
    void showLife(const Home& h);
    std::vector<Home> levels_, variants_;
    Home fallback_;
    int level_ = 0;
    bool shown_ = false;
    float lifeFps_ = 0;
    float lifeTime_ = 0;
    int64_t lifeTicks_ = 0;
    std::string petFrame_;  // the pet's picture in the frame drawn last
    std::vector<engine::Handle<engine::SpriteRenderer>> pieces_;
};
